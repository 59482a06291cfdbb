#!/usr/bin/env bash
# Installs what building and testing Tallyfox needs on Debian 12; safe to run again.
# `install-deps.sh fuzz` installs instead what the fuzz targets need: the C++ packages and
# clang 16 with its fuzzer runtime, and no client tools.
set -euo pipefail

step=${1:-all}
packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libsqlite3-dev libcpp-httplib-dev nlohmann-json3-dev libre2-dev libutf8proc-dev
  libssl-dev libarchive-dev libfmt-dev libgtest-dev libgmock-dev
)
case $step in
  all) packages+=(nodejs npm chromium sqlite3) ;;
  fuzz) packages+=(clang-16 libclang-rt-16-dev) ;;
  *) echo "usage: install-deps.sh [fuzz]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A machine may carry its own Node.js outside Debian's packages; keep it.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
fi
read -r -a missing <<<"${missing[*]}"

if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "install-deps: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

[ "$step" = all ] || exit 0

# The client's build tools need Node.js 20.19 or later; Debian 12's own is older.
if ! node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)'; then
  echo "install-deps: Node.js $(node --version) is too old; the web client needs 20.19 or later" >&2
  exit 1
fi

root=$(cd "$(dirname "$0")/.." && pwd)
for dir in "$root/web" "$root/e2e"; do
  [ -f "$dir/package-lock.json" ] || continue
  stamp="$dir/node_modules/.install-stamp"
  if [ ! -f "$stamp" ] || [ "$dir/package-lock.json" -nt "$stamp" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund)
    touch "$stamp"
  fi
done
