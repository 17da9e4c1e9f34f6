#!/usr/bin/env bash
# Runs scripts/run.sh as a first run on a machine without the packages would: a user with sudo,
# apt-get printing on standard output. The package tools and cmake are stand-ins that record how
# they were called; the program is the built one.
#   run-script-test.sh SOURCE_DIR TRUSS_TRAINER
set -euo pipefail
source_dir="$1"
program="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

clone="$scratch/clone"
mkdir -p "$clone/scripts" "$clone/build" "$scratch/bin" "$scratch/caller"
cp "$source_dir/scripts/run.sh" "$source_dir/scripts/setup.sh" "$clone/scripts/"
ln -s "$program" "$clone/build/truss-trainer"

cat > "$scratch/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat > "$scratch/bin/id" <<'STUB'
#!/bin/sh
echo 1000
STUB
cat > "$scratch/bin/sudo" <<STUB
#!/bin/sh
# sudo resets the environment: only what is on its command line reaches the command.
exec env -i PATH="$scratch/bin:/usr/bin:/bin" "\$@"
STUB
cat > "$scratch/bin/apt-get" <<STUB
#!/bin/sh
echo "Reading package lists... Done"
echo "apt-get \$* DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-}" >> "$scratch/apt.log"
STUB
cat > "$scratch/bin/cmake" <<'STUB'
#!/bin/sh
echo "-- cmake $*"
STUB
chmod +x "$scratch/bin/"*

fail() { echo "run-script-test: $*" >&2; exit 1; }

cd "$scratch/caller"
DEBIAN_FRONTEND=noninteractive PATH="$scratch/bin:$PATH" \
  "$clone/scripts/run.sh" --json --data-dir data >out.json 2>err.txt || fail "run.sh failed: $(cat err.txt)"

[ "$(head -c 1 out.json)" = "{" ] || fail "standard output is not the JSON results: $(head -c 200 out.json)"
! grep -q "Reading package lists\|setup:\|-- cmake" out.json || fail "set-up output on standard output"
grep -q "Reading package lists" err.txt || fail "the set-up output is not on standard error"
[ -f "$scratch/caller/data/save.dat" ] || fail "--data-dir data was not taken from the caller's folder"
[ ! -e "$clone/data" ] || fail "--data-dir data was taken from the clone"
grep -q "install .*DEBIAN_FRONTEND=noninteractive" "$scratch/apt.log" ||
  fail "apt-get ran without DEBIAN_FRONTEND: $(cat "$scratch/apt.log")"
echo "run-script-test: ok"
