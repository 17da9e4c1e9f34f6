#!/usr/bin/env bash
# Runs one fuzz target for a bounded time:  scripts/fuzz.sh TARGET SECONDS
#   TARGET   the name of a target, fuzz/<TARGET>Fuzz.cpp (for example JsonHelpers)
#   SECONDS  how long libFuzzer runs, a whole number of seconds
# Builds the fuzz build (clang-14 with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# in build-fuzz/ (TRUSS_FUZZ_BUILD_DIR names another folder), copies the target's seed corpus
# fuzz/corpus/<TARGET>/ into a scratch folder and fuzzes that copy: new inputs and any crashing
# input land in the scratch folder, never in the repository. Exits non-zero on a finding.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/fuzz.sh TARGET SECONDS (targets: $(cd fuzz && ls ./*Fuzz.cpp 2>/dev/null | sed 's|^\./||; s|Fuzz\.cpp$||' | tr '\n' ' '))" >&2
  exit 2
}
[ $# -eq 2 ] || usage
target=$1
seconds=$2
if [[ ! "$target" =~ ^[A-Za-z0-9_]+$ ]] || [ ! -f "fuzz/${target}Fuzz.cpp" ]; then
  echo "fuzz: no target \"$target\" (no fuzz/${target}Fuzz.cpp)" >&2
  usage
fi
if [[ ! "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz: SECONDS must be a whole number of seconds above 0, not \"$seconds\"" >&2
  usage
fi

./scripts/setup.sh
build="${TRUSS_FUZZ_BUILD_DIR:-build-fuzz}"
program="$(echo "$target" | tr '[:upper:]' '[:lower:]')_fuzz"
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DTRUSS_FUZZ=ON -DTRUSS_BUILD_BENCH=OFF >&2
cmake --build "$build" -j4 --target "$program" >&2

scratch=$(mktemp -d "${TMPDIR:-/tmp}/truss-fuzz-$target.XXXXXX")
mkdir -p "$scratch/corpus" "$scratch/findings"
cp -R "fuzz/corpus/$target/." "$scratch/corpus/"
echo "fuzz: running $program for $seconds s over a copy of fuzz/corpus/$target in $scratch" >&2
status=0
"$build/fuzz/$program" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$scratch/findings/" "$scratch/corpus" || status=$?
echo "fuzz: corpus now in $scratch/corpus; findings (if any) in $scratch/findings" >&2
exit "$status"
