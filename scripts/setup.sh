#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Does nothing when they are all present. Runs apt-get as root, through sudo otherwise.
# With --web it also sets up the browser build and its tests: emscripten, terser (the served
# scripts' minifier), chromium, the Unicode character database and the browser tests' npm
# packages. Messages go to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  nlohmann-json3-dev libglm-dev libcli11-dev libutfcpp-dev zlib1g-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev libboost-dev
  libsdl2-dev xvfb xauth
  libcpp-httplib-dev libssl-dev libsqlite3-dev libqrencode-dev libcurl4-openssl-dev
  libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0 libstb-dev fonts-dejavu-core
  libre2-dev clang-14 libclang-rt-14-dev
  libpq-dev postgresql
  libopenal-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
)
web=0
case "${1:-}" in
  "") ;;
  --web) web=1 ;;
  *) echo "setup: unknown option $1 (the only one is --web)" >&2; exit 2 ;;
esac
if [ "$web" = 1 ]; then
  packages+=(emscripten node-acorn terser chromium python3 unicode-data)
  # npm comes with some Node.js builds; Debian's own is needed only where there is none.
  if ! command -v npm >/dev/null 2>&1; then
    packages+=(npm)
  fi
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The setting goes on the command line: sudo does not pass the caller's environment on.
if [ "$(id -u)" -eq 0 ]; then
  as_root=(env DEBIAN_FRONTEND=noninteractive)
else
  as_root=(sudo DEBIAN_FRONTEND=noninteractive)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "$web" = 0 ]; then
  exit 0
fi

# The browser tests' npm packages, exactly as the lock file has them (no browser download:
# the tests drive Debian's chromium).
if [ ! -f web/node_modules/.package-lock.json ] || ! cmp -s web/package-lock.json web/node_modules/.lock-installed; then
  echo "setup: installing the browser tests' npm packages (web/package-lock.json)" >&2
  (cd web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error) >&2
  cp web/package-lock.json web/node_modules/.lock-installed
fi
