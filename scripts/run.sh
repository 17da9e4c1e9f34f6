#!/usr/bin/env bash
# Sets up, builds and runs the main job: the truss lesson, headless, with its built-in trainee.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target truss-trainer >/dev/null
exec ./build/truss-trainer "$@"
