#!/usr/bin/env bash
# Checks the Debian package: its control data and contents, then the program it installs,
# unpacked into a temporary root, shows its options and serves a book until it is stopped.
# usage: package-test.sh tallyfox_<version>_amd64.deb
set -euo pipefail
deb=$1
fail() {
  echo "package-test: $*" >&2
  exit 1
}

info=$(dpkg-deb --info "$deb")
contents=$(dpkg-deb --contents "$deb")
grep -q "^ Package: tallyfox$" <<<"$info" || fail "not the tallyfox package"
# Declared from the libraries the program links, not written by hand.
for lib in libsqlite3-0 libre2-9 libarchive13 libssl3; do
  grep -qE "^ Depends: .*\b$lib\b" <<<"$info" || fail "$lib is not a declared dependency"
done
for file in ./usr/bin/tallyfox ./usr/share/man/man1/tallyfox.1.gz \
  ./usr/share/doc/tallyfox/README.md ./usr/share/doc/tallyfox/copyright; do
  grep -q " $file\$" <<<"$contents" || fail "$file is not in the package"
done

root=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
program=$root/usr/bin/tallyfox
"$program" -h 2>&1 | grep -q -- "-addr" || fail "-h shows no options"
zcat "$root/usr/share/man/man1/tallyfox.1.gz" | grep -q "^.SH EXIT STATUS" || fail "no manual page"

# One GET over bash's own sockets: a plain machine may have no HTTP client.
get() {
  exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
  printf 'GET %s HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' "$1" >&3
  cat <&3
  exec 3<&-
}
port=$((20000 + $$ % 20000))
HOME=$root XDG_CONFIG_HOME=$root/config "$program" -dev -addr "127.0.0.1:$port" \
  -db "$root/book.db" >"$root/out.txt" 2>&1 &
pid=$!
for _ in $(seq 50); do
  company=$(get /api/company 2>/dev/null) && break
  sleep 0.2
done
grep -q '"name":"book"' <<<"${company:-}" || fail "the installed program does not serve its book: $(cat "$root/out.txt")"
get / | grep -q '<div id="root">' || fail "the installed program does not serve the client"
kill -TERM "$pid"
wait "$pid" || fail "the installed program did not stop cleanly"
pid=
echo "package-test: ok, $(du -k "$deb" | cut -f1) KiB"
