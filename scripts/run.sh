#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine if needed, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
dir=$(bash scripts/build.sh | tail -n 1)
exec "$dir/bin/Corvanta" "$@"
