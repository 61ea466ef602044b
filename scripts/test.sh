#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine if needed, builds, and runs the whole test
# suite. Exits non-zero on any failure. Pass --sanitize to build and run under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
dir=$(bash scripts/build.sh "$@")
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0
cd "$dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
