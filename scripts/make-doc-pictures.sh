#!/usr/bin/env bash
# Renders the pictures of docs/pictures/: the built-in trainee's run at its milestones, the
# results board after the run, the debug console and the on-screen keyboard (also on the phone). Run after a build
# (./scripts/run.sh builds); needs no display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exe="${TRUSS_TRAINER:-$root/build/truss-trainer}"
out="$root/docs/pictures"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
mkdir -p "$out"

# Lesson seconds of each milestone of the built-in trainee's walk-through.
shots=(
  "0      start"
  "16.5   piece-held"
  "22.5   piece-placed"
  "58.45  fading"
  "59.3   ring-half-full"
  "63.0   board-shown"
)
for shot in "${shots[@]}"; do
  read -r at name <<<"$shot"
  "$exe" --data-dir "$data" render --at "$at" --size 640x360 --out "$out/$name.png" >/dev/null
done
"$exe" --data-dir "$data" render --at 16.5 --stereo --size 960x400 --out "$out/stereo.png" >/dev/null
"$exe" --data-dir "$data" --board-png "$out/board.png" >/dev/null
# The widgets and a popup: drawn (and checked) by their picture tests.
TRUSS_UI_PICTURES="$out" "$(dirname "$exe")/framework_tests" --gtest_filter='UiPictures.*' >/dev/null
# The debug console over the lesson and the example on-screen keyboard (from their picture tests).
TRUSS_DOC_PICTURES="$out" "$root/build/app_tests" \
  --gtest_filter='ConsolePictures.*:KeyboardPictureTest.*' >/dev/null
# The console with the on-screen keyboard on the phone: from the browser test, when the browser
# build is there (./scripts/web.sh).
if [ -f "$(dirname "$exe")/web/app.wasm" ]; then
  TRUSS_DOC_PICTURES="$out" node "$root/web/tests/console-on-phone.mjs" "$(dirname "$exe")" >/dev/null
fi
echo "pictures in $out"
