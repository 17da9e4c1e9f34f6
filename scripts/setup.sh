#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Does nothing when they are all present. Runs apt-get as root, through sudo otherwise.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  nlohmann-json3-dev libglm-dev libcli11-dev libutfcpp-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev libboost-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
# The setting goes on the command line: sudo does not pass the caller's environment on.
if [ "$(id -u)" -eq 0 ]; then
  apt_get=(env DEBIAN_FRONTEND=noninteractive apt-get)
else
  apt_get=(sudo DEBIAN_FRONTEND=noninteractive apt-get)
fi
"${apt_get[@]}" update -qq
"${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
