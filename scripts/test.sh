#!/usr/bin/env bash
# Sets up, builds and runs every test (ctest prints its summary line last): first the normal
# build (build/), then the same tests built with the address and undefined-behaviour sanitizers
# (build-sanitize/, without the benchmarks). TRUSS_SANITIZE_TESTS=0 skips the second pass.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
if [ "${TRUSS_SANITIZE_TESTS:-1}" != "0" ]; then
  echo "test.sh: the tests again, under AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRUSS_SANITIZE=ON \
    -DTRUSS_BUILD_BENCH=OFF >/dev/null
  cmake --build build-sanitize
  ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"
fi
