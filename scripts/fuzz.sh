#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each for the
# given number of seconds (default 60), starting from the seeds that the
# tests' vectors give. Stops at the first target that finds a fault; its
# input is left in build-fuzz/findings/.
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
dir=build-fuzz
cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCORVANTA_FUZZ=ON \
  -DCORVANTA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(fuzz_frame fuzz_receive fuzz_blocks fuzz_ini fuzz_xreply fuzz_numbers fuzz_groupfile fuzz_status fuzz_presettext fuzz_schedule)
cmake --build "$dir" --parallel 3 --target fuzz_seeds "${targets[@]}"
export QT_QPA_PLATFORM=offscreen CORVANTA_TEST=1 ASAN_OPTIONS=detect_leaks=0
rm -rf "$dir/seeds"
"$dir/bin/fuzz_seeds" "$dir/seeds"
# The group file starts from the demo plant.
mkdir -p "$dir/seeds/fuzz_groupfile"
cp scripts/demo/Demo.grp "$dir/seeds/fuzz_groupfile/"
mkdir -p "$dir/findings"
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t"
  echo "== $t: ${seconds} s"
  "$dir/bin/$t" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$dir/findings/$t-" \
    "$dir/corpus/$t" "$dir/seeds/$t" 2>&1 | grep -E "stat::number_of_executed_units|ERROR|property broken|Done" || true
  if ls "$dir/findings/$t-"* >/dev/null 2>&1; then
    echo "$t found a fault: $(ls "$dir/findings/$t-"*)"
    exit 1
  fi
done
