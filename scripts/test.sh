#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine if needed, builds once, and runs the whole
# test suite, in the C locale and then under three others. Exits non-zero on
# any failure. Pass --sanitize to build and run under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
dir=$(bash scripts/build.sh "$@")
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0
cd "$dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
# Operators run the program in their own language settings: the suite again
# under locales whose numbers differ from the C locale's in every way that
# matters (a decimal comma; the U+2212 minus; Arabic-Indic digits, the Arabic
# decimal separator and bidi marks). The build generated them (LOCPATH).
for lang in it_IT.UTF-8 sv_SE.UTF-8 ar_EG.UTF-8; do
  echo "The suite under $lang"
  LC_ALL=$lang LANG=$lang LOCPATH="$PWD/locale" \
    ctest --output-on-failure --parallel "$(nproc)" --timeout 300
done
