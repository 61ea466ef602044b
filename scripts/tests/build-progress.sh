#!/usr/bin/env bash
# scripts/build.sh lets the build's progress reach the terminal and still
# names the build folder alone on standard output, which scripts/test.sh and
# scripts/run.sh go on in; a failing build shows where it failed and names no
# folder. A stand-in for cmake plays the build, so this takes no time.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir -p "$work/bin"
cat >"$work/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
if [ "$1" = "--build" ]; then
  echo "[1/2] Building CXX object src/a.cpp.o"
  if [ -n "${FAKE_BUILD_FAILS:-}" ]; then
    echo "FAILED: src/b.cpp.o" 
    echo "src/b.cpp:1:1: error: expected ';'" >&2
    exit 1
  fi
  echo "[2/2] Linking CXX executable bin/Corvanta"
else
  echo "-- Configuring done"
fi
FAKE
chmod +x "$work/bin/cmake"

run_build() {
  PATH="$work/bin:$PATH" bash "$root/scripts/build.sh" "$@" >"$work/out" 2>"$work/err"
}

for args in "" "--sanitize"; do
  expected=build
  [ -n "$args" ] && expected=build-sanitize
  # shellcheck disable=SC2086
  run_build $args || fail "build.sh $args failed on a build that succeeds"
  [ "$(cat "$work/out")" = "$expected" ] || fail "build.sh $args printed '$(cat "$work/out")' on standard output, not '$expected' alone"
  for line in "Configuring done" "[1/2] Building CXX object" "[2/2] Linking CXX executable"; do
    grep -qF "$line" "$work/err" || fail "build.sh $args kept '$line' from the terminal"
  done
done

FAKE_BUILD_FAILS=1 run_build && fail "build.sh succeeded on a build that fails"
[ -s "$work/out" ] && fail "a failed build named a folder: '$(cat "$work/out")'"
grep -qF "FAILED: src/b.cpp.o" "$work/err" || fail "a failed build did not show where it failed"
grep -qF "error: expected ';'" "$work/err" || fail "a failed build hid the compiler's message"

[ "$failures" = 0 ] && echo "build.sh: progress on the terminal, the folder alone on standard output"
exit "$failures"
