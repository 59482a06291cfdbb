#!/usr/bin/env bash
# Installs what Tallyfox needs on Debian 12; safe to run again.
#   install-deps.sh       building and running the program: Debian's C++ packages alone
#   install-deps.sh dev   also changing and testing it: Node.js 20.19+, Chromium, the npm packages
#   install-deps.sh fuzz  the build packages and clang 16 with its fuzzer runtime (`make fuzz`)
set -euo pipefail
mode=${1:-build}

packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev
  libsqlite3-dev libcpp-httplib-dev nlohmann-json3-dev libre2-dev libutf8proc-dev
  libssl-dev libarchive-dev libfmt-dev libgtest-dev libgmock-dev sqlite3
)
case $mode in
  build) ;;
  dev) packages+=(clang-format nodejs npm chromium) ;;
  fuzz) packages+=(clang-16 libclang-rt-16-dev) ;;
  *) echo "usage: install-deps.sh [dev|fuzz]" >&2; exit 2 ;;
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
[ "$mode" = dev ] || exit 0

# The client's build tools need Node.js 20.19 or later; Debian 12's own is older.
if ! node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)'; then
  echo "install-deps: Node.js $(node --version) is too old; changing or testing the client needs" \
    "20.19 or later (see the README: \"Developing\")" >&2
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
