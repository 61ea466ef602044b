#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine if needed, builds, and starts the program.
#
#   scripts/run.sh           the program, with its settings next to it
#   scripts/run.sh --demo    the program against a small emulated plant on
#                            loopback, in a folder of its own (build/demo)
#                            (CORVANTA_DEMO_DIR names another folder)
#   --no-build               skips the set-up and the build (a build in build/
#                            that is up to date, as scripts/desktop-walk.sh makes)
#
# The demo starts the amplifier emulator twice: on a pseudo-terminal that the
# program uses as COM1, and on UDP addresses 127.0.0.11 to 127.0.0.14 with its
# broadcast address at 127.0.0.250, so that neither link sends anything outside
# 127.0.0.0/8. The plant is in scripts/demo/plant.args (the emulator's options,
# which the demo's test reads too): V/W amplifier 1, R amplifier 2, R amplifier
# with DSP 3 and TAVO amplifier 4, their processors set as they leave the
# factory (--factory), switched on (--on), their status built from their state
# (--live) with readings that move (--moving). System > Load opens it as
# Demo.grp, which describes these amplifiers as they are. The emulators stop
# when the program ends. What the amplifiers hold is in the demo folder's
# ampsim-serial.state and ampsim-udp.state while they run (scripts/desktop-walk.sh
# checks its steps there).
set -euo pipefail
cd "$(dirname "$0")/.."

demo=0
build=1
args=()
for arg in "$@"; do
  case "$arg" in
    --demo) demo=1 ;;
    --no-build) build=0 ;;
    *) args+=("$arg") ;;
  esac
done

dir=build
if [ "$build" = 1 ]; then
  bash scripts/deps.sh
  dir=$(bash scripts/build.sh)
fi
if [ "$demo" = 0 ]; then
  exec "$dir/bin/Corvanta" "${args[@]}"
fi

read -r -a plant < scripts/demo/plant.args
udp_port=18002
demo_dir="${CORVANTA_DEMO_DIR:-$PWD/$dir/demo}"
mkdir -p "$demo_dir"
cp scripts/demo/Demo.grp "$demo_dir/Demo.grp"
if [ ! -e "$demo_dir/settings.ini" ]; then
  printf '[SERIAL PORT]\r\nPORT NUMBER=1\r\n' > "$demo_dir/settings.ini"
fi

pids=()
logs=$(mktemp -d)
stop_emulators() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$logs"
}
trap stop_emulators EXIT
trap 'exit 130' INT TERM HUP

"$dir/bin/ampsim" serial "${plant[@]}" --state-file "$demo_dir/ampsim-serial.state" > "$logs/serial" 2>&1 &
pids+=($!)
"$dir/bin/ampsim" udp "${plant[@]}" --state-file "$demo_dir/ampsim-udp.state" --address 127.0.0.11 --port "$udp_port" \
  --broadcast 127.0.0.250 --broadcast-port "$udp_port" > "$logs/udp" 2>&1 &
pids+=($!)

# The serial emulator names its pseudo-terminal on its first line.
pty=""
for _ in $(seq 1 100); do
  pty=$(sed -n 's/^serial line: //p' "$logs/serial")
  [ -n "$pty" ] && break
  sleep 0.05
done
if [ -z "$pty" ]; then
  echo "run.sh: the amplifier emulator did not start:" >&2
  cat "$logs/serial" >&2
  exit 1
fi

echo "Demo plant: COM1 is $pty; UDP amplifiers on 127.0.0.11-14:$udp_port. Open it with System > Load > Demo.grp."
CORVANTA_PROGRAM_DIR="$demo_dir" \
CORVANTA_COM1="$pty" \
CORVANTA_UDP_LOCAL_PORT=$((udp_port - 1)) \
CORVANTA_UDP_REMOTE_PORT="$udp_port" \
CORVANTA_UDP_BROADCAST=127.0.0.250 \
  "$dir/bin/Corvanta" "${args[@]}"
