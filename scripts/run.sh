#!/usr/bin/env bash
# Sets up, builds and runs the main job: the truss lesson, headless, with its built-in trainee.
# Only the program writes to standard output (so that `run.sh --json > file` is JSON); the set-up
# and the build report on standard error. Paths in the options are taken from the caller's folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
(
  cd "$root"
  ./scripts/setup.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target truss-trainer >/dev/null
) >&2
exec "$root/build/truss-trainer" "$@"
