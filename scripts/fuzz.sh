#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/, with AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs every target that fuzz/CMakeLists.txt
# defines with corvanta_fuzz_target, each for the given number of seconds
# (default 60), starting from the seeds that the tests' vectors give and from
# what earlier runs left in build-fuzz/corpus/. Every target runs; then each
# finding (a crash, a leak, a hang past the time-out or memory run out) is
# shown with its fault, its input (in build-fuzz/findings/, emptied at the
# start of each run) and the command that replays it alone, and the script
# exits non-zero. A target that fails without an input to show for it shows
# the first lines of its output. An input that is slow but ends within the
# time-out is named, and is no finding.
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

# An input that takes longer than this is a hang, and a finding.
timeout=25
# Options of a target of its own. fuzz_statusseq: inputs long enough for all
# its steps (libFuzzer would otherwise stay near the seeds' length).
declare -A options=(
  [fuzz_statusseq]="-max_len=640 -len_control=0"
)
# Targets whose broken promises are faults of the program still open: such a
# finding is shown in full like any other, but does not fail the run until
# those faults are mended. A memory fault, a hang or a failure to run of the
# same target still does.
# None is open now.
declare -A promises_open=()
# Whether a target's finding is only a promise broken.
only_promise() {
  # libFuzzer's note after any deadly signal names "AddressSanitizer" too, so
  # a sanitizer's fault is told by its own ERROR line.
  grep -q "^property broken" "$dir/logs/$1.log" \
    && ! grep -qE "ERROR: [A-Za-z]*Sanitizer|runtime error:|ERROR: libFuzzer: (timeout|out-of-memory)" "$dir/logs/$1.log"
}

# The inputs libFuzzer left for a target's findings: crash-, leak-, timeout-
# and oom- files. A slow-unit- file (an input that took over 10 s and ended
# within the time-out) is none.
findings() { ls "$dir/findings/$1-"{crash,leak,timeout,oom}-* 2>/dev/null || true; }

found=()
open=()
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t" "$dir/seeds/$t"
  echo "== $t: ${seconds} s"
  from=$(date +%s)
  status=0
  # shellcheck disable=SC2086 # the options are words
  "$dir/bin/$t" -max_total_time="$seconds" -timeout="$timeout" -print_final_stats=1 ${options[$t]:-} \
    -artifact_prefix="$dir/findings/$t-" "$dir/corpus/$t" "$dir/seeds/$t" >"$dir/logs/$t.log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/logs/$t.log" | tail -1)
  echo "   ran $(($(date +%s) - from)) s, ${runs:-no} inputs, exit status $status"
  for f in "$dir/findings/$t-slow-unit-"*; do
    if [ -e "$f" ]; then echo "   slow but within ${timeout} s (no finding): $f"; fi
  done
  if [ "$status" -ne 0 ] || [ -n "$(findings "$t")" ]; then
    if [ -n "${promises_open[$t]:-}" ] && [ -n "$(findings "$t")" ] && only_promise "$t"; then
      open+=("$t")
    else
      found+=("$t")
    fi
  fi
done
echo "Fuzzing took $(($(date +%s) - started)) s in all (build $((built - started)) s)."

show() {
  local t=$1
  echo
  echo "!! $t found a fault (its whole output: $dir/logs/$t.log):"
  grep -E "property broken|ERROR: |SUMMARY: |runtime error|ASSERT|Timeout|out-of-memory|deadly signal" "$dir/logs/$t.log" \
    | head -8 | sed 's/^/   /' || true
  grep -A1 "^property broken" "$dir/logs/$t.log" | sed -n 2p | sed 's/^/   input in hex: /' || true
  grep -E "^ *#[0-9]+ " "$dir/logs/$t.log" | head -8 | sed 's/^/   /' || true
  inputs=$(findings "$t")
  for f in $inputs; do
    echo "   input:  $f"
    # With the time-out: a hang replayed alone ends as one too.
    echo "   replay: $dir/bin/$t -timeout=$timeout $f"
  done
  if [ -z "$inputs" ]; then
    # Its first lines past libFuzzer's own INFO lines: why it stopped.
    echo "   (no input left: the target failed to run; the first lines of its output:)"
    grep -v "^INFO: " "$dir/logs/$t.log" | head -12 | sed 's/^/   | /' || true
  fi
}
for t in "${open[@]}"; do
  show "$t"
  echo "   (a promise the program does not keep yet: known open, it fails no run)"
done
if [ ${#found[@]} -eq 0 ]; then
  echo "No finding that fails the run in ${#targets[@]} targets${open[*]:+ (open promises broken: ${open[*]})}."
  exit 0
fi
for t in "${found[@]}"; do
  show "$t"
done
echo
echo "Fuzzing found faults in: ${found[*]}"
exit 1
