#!/usr/bin/env bash
# Sets up, builds (the native and the browser build) and runs every test, the browser tests
# included; then the same tests built with the address and undefined-behaviour sanitizers
# (build-sanitize/, without the benchmarks and the browser test). TRUSS_SANITIZE_TESTS=0 skips
# the second pass. ctest prints its summary line last.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
# The browser build into build/web: the browser tests load it from `truss-trainer serve`.
./scripts/web.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
if [ "${TRUSS_SANITIZE_TESTS:-1}" != "0" ]; then
  echo "test.sh: the tests again, under AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRUSS_SANITIZE=ON \
    -DTRUSS_BUILD_BENCH=OFF >/dev/null
  cmake --build build-sanitize
  ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"
fi
