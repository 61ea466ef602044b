#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/, with AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs every target that fuzz/CMakeLists.txt
# defines with corvanta_fuzz_target, each for the given number of seconds
# (default 60), starting from the seeds that the tests' vectors give and from
# what earlier runs left in build-fuzz/corpus/. Every target runs; then each
# finding is shown with its fault, its input (in build-fuzz/findings/, emptied
# at the start of each run) and the command that replays it alone, and the
# script exits non-zero.
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
dir=build-fuzz

# What the build needs, and clang with its fuzzer and sanitizer runtimes.
bash scripts/deps.sh clang libclang-rt-14-dev

mapfile -t targets < <(sed -n 's/^[[:space:]]*corvanta_fuzz_target([[:space:]]*\([A-Za-z0-9_]*\).*/\1/p' fuzz/CMakeLists.txt)
if [ ${#targets[@]} -eq 0 ]; then
  echo "No fuzz target found in fuzz/CMakeLists.txt" >&2
  exit 2
fi

started=$(date +%s)
cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCORVANTA_FUZZ=ON \
  -DCORVANTA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target fuzz_seeds "${targets[@]}"
built=$(date +%s)
echo "Fuzz targets built in $((built - started)) s: ${targets[*]}"

export QT_QPA_PLATFORM=offscreen CORVANTA_TEST=1 ASAN_OPTIONS=detect_leaks=0
rm -rf "$dir/seeds" "$dir/findings" "$dir/logs"
mkdir -p "$dir/findings" "$dir/logs"
"$dir/bin/fuzz_seeds" "$dir/seeds"
# The group file starts from the demo plant.
mkdir -p "$dir/seeds/fuzz_groupfile"
cp scripts/demo/Demo.grp "$dir/seeds/fuzz_groupfile/"

found=()
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t" "$dir/seeds/$t"
  echo "== $t: ${seconds} s"
  from=$(date +%s)
  status=0
  # An input that takes longer than 25 s is a hang, and a finding.
  "$dir/bin/$t" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$dir/findings/$t-" "$dir/corpus/$t" "$dir/seeds/$t" >"$dir/logs/$t.log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/logs/$t.log" | tail -1)
  echo "   ran $(($(date +%s) - from)) s, ${runs:-no} inputs, exit status $status"
  if [ "$status" -ne 0 ] || ls "$dir/findings/$t-"* >/dev/null 2>&1; then
    found+=("$t")
  fi
done
echo "Fuzzing took $(($(date +%s) - started)) s in all (build $((built - started)) s)."

if [ ${#found[@]} -eq 0 ]; then
  echo "No finding in ${#targets[@]} targets."
  exit 0
fi
for t in "${found[@]}"; do
  echo
  echo "!! $t found a fault (its whole output: $dir/logs/$t.log):"
  grep -E "property broken|ERROR: |SUMMARY: |runtime error|ASSERT|Timeout|out-of-memory|deadly signal" "$dir/logs/$t.log" \
    | head -8 | sed 's/^/   /' || true
  grep -A1 "^property broken" "$dir/logs/$t.log" | sed -n 2p | sed 's/^/   input in hex: /' || true
  grep -E "^ *#[0-9]+ " "$dir/logs/$t.log" | head -8 | sed 's/^/   /' || true
  for f in "$dir/findings/$t-"*; do
    [ -e "$f" ] || continue
    echo "   input:  $f"
    echo "   replay: $dir/bin/$t $f"
  done
  if ! ls "$dir/findings/$t-"* >/dev/null 2>&1; then
    echo "   (no input left: the target failed to run)"
  fi
done
echo
echo "Fuzzing found faults in: ${found[*]}"
exit 1
