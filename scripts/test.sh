#!/usr/bin/env bash
# Sets up, builds (the native and the browser build) and runs every test, the browser tests
# included (ctest prints its summary line last).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
# The browser build into build/web: the browser tests load it from `truss-trainer serve`.
./scripts/web.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
