#!/usr/bin/env bash
# Builds the browser version of the lesson into build/web/ (the page, app.js, app.wasm and the
# content in app.data), the folder `truss-trainer serve` serves, and the browser benchmark's
# page into build/web-bench/. Installs what it needs first. TRUSS_BUILD_DIR names another
# build folder than build/.
#
# Everything it compiles is the system's own code and header-only Debian libraries: no library is
# compiled for WebAssembly first.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --web

# Debian's emscripten runs its JavaScript tools with Node.js modules from Debian's folder (acorn).
export NODE_PATH=/usr/share/nodejs
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
# CMake's checks run their test programs under Node; emscripten's default emulator flag is one
# that Node 20 refuses.
emulator="$(command -v node);--no-experimental-fetch"

build="${TRUSS_BUILD_DIR:-build}"
out="$(realpath -m "$build")/web"
cmake -S app/web -B "$build/web-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" -DCMAKE_BUILD_TYPE=Release \
  -DTRUSS_WEB_OUTPUT="$out" >/dev/null
cmake --build "$build/web-build" -j4
# The hand-written page and its script, minified as app.js is (terser, without renaming the
# script's top-level names, which the page and the tests call).
cp web/index.html web/style.css "$out/"
terser web/start.js --compress --mangle -o "$out/start.js"
echo "web: built $out"
