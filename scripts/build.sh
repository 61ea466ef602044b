#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize).
# What CMake and the build print goes to the terminal (standard error), so
# that a long first build shows its progress and where it fails; standard
# output carries one line only, the build folder, for the scripts that
# go on in it.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
opts=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  opts+=(-DCORVANTA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi
echo "Building into $dir/ (the first build takes a while)" >&2
cmake -S . -B "$dir" -G Ninja "${opts[@]}" >&2
cmake --build "$dir" --parallel "$(nproc)" >&2
echo "$dir"
