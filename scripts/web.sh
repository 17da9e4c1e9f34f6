#!/usr/bin/env bash
# Builds the browser version of the lesson into build/web/ (the page, app.js, app.wasm and the
# content in app.data), the folder `truss-trainer serve` serves, and the browser benchmark's
# page into build/web-bench/. Installs what it needs first. TRUSS_BUILD_DIR names another
# build folder than build/.
#
# zlib (the content bundles are zip archives) and re2 (the JSON helpers' regular expressions)
# are compiled with emcc from Debian's source packages, which
# `scripts/setup.sh --web` fetches into a cache folder; the compiled libraries are kept there
# too, so only the first build pays for them.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --web

# Debian's emscripten runs its JavaScript tools with Node.js modules from Debian's folder (acorn).
export NODE_PATH=/usr/share/nodejs
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
# CMake's checks run their test programs under Node; emscripten's default emulator flag is one
# that Node 20 refuses.
emulator="$(command -v node);--no-experimental-fetch"

web_cache="${TRUSS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/truss-trainer-web}"
zlib_src=$(compgen -G "$web_cache/src/zlib-*/zlib.h" | head -1 | xargs dirname)
re2_src=$(compgen -G "$web_cache/src/re2-*/re2/re2.h" | head -1 | xargs dirname | xargs dirname)
# zlib is built for raw deflate only (the bundles' zip entries): no gzip wrapper, and the CRC-32
# tables made at the first use instead of 8 KB of tables in the download. The folder's name says
# so, so that a cache of an older build is not taken.
zlib_flags="-O3 -DNO_GZIP -DDYNAMIC_CRC_TABLE"
prefix="$web_cache/wasm-$(basename "$zlib_src")-nogzip-dyncrc"

if [ ! -f "$prefix/lib/libz.a" ]; then
  echo "web: compiling $(basename "$zlib_src") for WebAssembly"
  work=$(mktemp -d)
  cp -r "$zlib_src" "$work/zlib"
  (cd "$work/zlib" && CFLAGS="$zlib_flags" emconfigure ./configure --static --prefix="$prefix" >/dev/null &&
    emmake make -j4 libz.a >/dev/null && emmake make install >/dev/null)
  rm -rf "$work"
fi
if [ ! -f "$prefix/lib/libre2.a" ]; then
  echo "web: compiling $(basename "$re2_src") for WebAssembly"
  work=$(mktemp -d)
  # Debian's source leaves out the generated character tables; they are made from the Unicode
  # data files, as the package's own build does.
  cp -r "$re2_src" "$work/re2"
  (cd "$work/re2" && perl re2/make_perl_groups.pl >re2/perl_groups.cc &&
    python3 re2/make_unicode_casefold.py >re2/unicode_casefold.cc &&
    python3 re2/make_unicode_groups.py >re2/unicode_groups.cc)
  cmake -S "$work/re2" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DRE2_BUILD_TESTING=OFF >/dev/null
  cmake --build "$work/build" -j4 >/dev/null
  cmake --install "$work/build" >/dev/null
  rm -rf "$work"
fi

build="${TRUSS_BUILD_DIR:-build}"
out="$(realpath -m "$build")/web"
cmake -S app/web -B "$build/web-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" -DCMAKE_BUILD_TYPE=Release \
  -DTRUSS_WEB_DEPS="$prefix" -DTRUSS_WEB_OUTPUT="$out" >/dev/null
cmake --build "$build/web-build" -j4
# The hand-written page and its script, minified as app.js is (terser, without renaming the
# script's top-level names, which the page and the tests call).
cp web/index.html web/style.css "$out/"
NODE_PATH=/usr/share/nodejs terser web/start.js --compress --mangle -o "$out/start.js"
echo "web: built $out"
