#!/usr/bin/env bash
# The operator's first walk through the demo, on a real X display: a virtual
# desktop (Xvfb with the openbox window manager, so windows get frames,
# placement and focus as on a workstation), the demo of scripts/run.sh --demo,
# mouse and keys through xdotool, and a screenshot of the whole screen after
# every step, under build/desktop-walk/.
#
#   scripts/desktop-walk.sh [WxH]     default 1600x1000
#
# The walk: start, System > Load > Demo.grp, On-Line (as the slave PC), a
# double click on each amplifier, a volume and a mute in the R window, the
# TAVO window's mute, the R window and the assistant closed and opened again
# (each must come back where it was), the group panel (closed and opened
# again too), preferences, scheduler, statistics, firmware update, print
# preview. A step that changes something checks it took effect: the volume
# and the mutes at the emulated amplifier (the demo folder's state file), the
# group panel's fader on the screen. windows.txt lists every window with its
# place after each step; a window outside the screen is reported at the end.
# The offscreen tests stay the tests: this is for looking.
#
# Installs what it needs (as scripts/deps.sh does) and builds the program and
# the emulator (WALK_NO_BUILD=1 takes build/ as it is). Everything it starts it stops; the display is :93 unless
# WALK_DISPLAY says otherwise.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
size=${1:-1600x1000}
disp=${WALK_DISPLAY:-:93}
out=$root/build/desktop-walk
step=0

need_packages() {
  local missing=()
  for p in xvfb openbox xdotool x11-apps x11-utils imagemagick; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

bash scripts/deps.sh || exit 1
need_packages || { echo "desktop-walk: could not install the desktop packages" >&2; exit 2; }
if [ -z "${WALK_NO_BUILD:-}" ]; then
  cmake -S . -B build -G Ninja >/dev/null || exit 1
  cmake --build build --parallel "$(nproc)" --target Corvanta ampsim-run || exit 1
fi

rm -rf "$out"
mkdir -p "$out/demo"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

Xvfb "$disp" -screen 0 "${size}x24" -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$disp
for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$out/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# ---- helpers ----------------------------------------------------------------

# A screenshot of the whole screen, after a pause for the step to settle.
shot() {
  step=$((step + 1))
  local name
  name=$(printf '%02d-%s' "$step" "$1")
  sleep "${2:-1}"
  import -window root "$out/$name.png"
  { echo "== $name"; windows; } >>"$out/windows.txt"
  echo "$out/$name.png"
}

# The visible top-level windows: id, frame position and size, title.
windows() {
  local w
  for w in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed 's/.*# //; s/,//g'); do
    w=$((w))
    xwininfo -id "$w" 2>/dev/null | grep -q 'IsViewable' || continue
    local frame; frame=$(xprop -id "$w" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
    xwininfo -id "$w" | awk -v id="$w" -v f="${frame:-0,0,0,0}" '
      /Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{wd=$2} /Height:/{ht=$2}
      /xwininfo: Window id/{n=split($0,a,"\""); t=a[2]}
      END{ split(f,e,","); printf "%s  %d,%d  %dx%d  %s\n", id, x-e[1], y-e[3], wd+e[1]+e[2], ht+e[3]+e[4], t }'
  done
}

# The step under way, for the message of a walk that fails.
current=""
begin() {
  current=$1
  echo "desktop-walk: $current"
}

# A walk that cannot go on says which step and why, keeps a screenshot of the
# screen as it was, and ends non-zero.
fail() {
  echo "desktop-walk: FAILED at '$current': $*" >&2
  import -window root "$out/FAILED.png" 2>/dev/null && echo "desktop-walk: the screen then: $out/FAILED.png" >&2
  { echo "== FAILED"; windows; } >>"$out/windows.txt"
  exit 1
}

# The newest visible window whose title matches (a regular expression).
window_of() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1
}

# Waits for a window by its title, at most the given seconds (20); fails the
# walk when none comes. It asks again and again rather than with --sync, which
# gives up at once when another window (the splash) goes while it looks.
wait_window() {
  local w="" deadline=$((SECONDS + ${2:-20}))
  while [ -z "$w" ] && [ "$SECONDS" -lt "$deadline" ]; do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1)
    [ -n "$w" ] || sleep 0.2
  done
  [ -n "$w" ] || fail "no window titled '$1' appeared within ${2:-20} s"
  echo "$w"
}

# Waits until a window is gone (closed or hidden), at most 5 s.
wait_gone() {
  local w=$1
  for _ in $(seq 1 50); do
    xwininfo -id "$w" 2>/dev/null | grep -q IsViewable || return 0
    sleep 0.1
  done
  fail "window $w ($(xdotool getwindowname "$w" 2>/dev/null)) did not close"
}

# Raises a window and gives it the keyboard.
activate() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1" >/dev/null 2>&1
  xdotool windowraise "$1" >/dev/null 2>&1
  sleep 0.2
}

# Clicks (or double clicks with 2) at x,y inside the window's client area.
click_in() {
  local w=$1 x=$2 y=$3 n=${4:-1}
  activate "$w"
  xdotool mousemove --window "$w" "$x" "$y" sleep 0.2 click --repeat "$n" --delay 120 1
}

keys() {
  xdotool key --delay 150 "$@"
}

# Closes a window as an operator does: Escape where a dialog takes it, else
# the frame's close (Alt+F4); fails when it stays. Never the main window: that
# would end the program.
close_window() {
  local w=$1
  [ -n "$w" ] && [ "$w" != "$main" ] || fail "no window to close"
  activate "$w"
  xdotool key Escape
  for _ in $(seq 1 10); do
    xwininfo -id "$w" 2>/dev/null | grep -q IsViewable || return 0
    sleep 0.1
  done
  activate "$w"
  xdotool key alt+F4
  wait_gone "$w"
}

# Every window but the main window closed, so that the main window has the
# keyboard and nothing covers it.
close_all_but_main() {
  local w
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    [ "$w" = "$main" ] && continue
    xprop -root _NET_CLIENT_LIST | grep -qw "$(printf "0x%x" "$w")" || continue
    close_window "$w"
  done
}

# A menu of the main window through the keyboard, as the menu bar offers it:
# Alt puts the bar in keyboard mode, Right moves to the menu's title (System
# is 0, Items 1, Tools 2: the hidden menus take no place), Down opens it with
# its first item lit; then the keys given walk to the item and Return takes it.
menu() {
  local menu_index=$1
  shift
  close_all_but_main
  activate "$main"
  [ "$(xdotool getactivewindow)" = "$main" ] || fail "the main window did not take the keyboard"
  keys alt
  for _ in $(seq 1 "$menu_index"); do keys Right; done
  keys Down
  [ $# -gt 0 ] && keys "$@"
}

# What the emulated amplifier holds: the demo's program talks to the emulator
# on its serial line (COM1), which writes its amplifiers' state to the demo
# folder five times a second. Prints the field (power, mute or volume) of one
# amplifier, channel by channel, as "1,0" or "12,0".
held() {
  sed -n "s/^id=$1 .*$2=\([^ ]*\).*/\1/p" "$out/demo/ampsim-serial.state" 2>/dev/null
}

# Waits (at most 5 s) until an amplifier holds what a step set: the field's
# value of one channel (1-based), compared with a test of awk ("== 1", "> 0").
# A step whose effect never reaches the amplifier fails the walk.
expect_held() {
  local id=$1 field=$2 channel=$3 test=$4 values=""
  for _ in $(seq 1 50); do
    values=$(held "$id" "$field")
    if [ -n "$values" ] && awk -v v="$values" -v c="$channel" "BEGIN{ split(v,a,\",\"); exit !(a[c] $test) }"; then
      echo "desktop-walk:   amplifier $id $field of channel $channel: ${values%%,*}... ($field=$values)"
      return 0
    fi
    sleep 0.1
  done
  fail "amplifier $id: $field of channel $channel is not $test (it holds $field=${values:-nothing})"
}

# A picture of one window's client area, for telling whether a step changed it.
window_picture() {
  import -window "$1" "$2" 2>/dev/null
}

# Fails when two pictures of a window are the same: the step had no effect
# that shows.
expect_changed() {
  local before=$1 after=$2 what=$3 differ
  differ=$(compare -metric AE "$before" "$after" null: 2>&1 | awk '{print int($1)}')
  echo "desktop-walk:   $what: ${differ:-?} pixels changed"
  [ -n "$differ" ] && [ "$differ" -gt 0 ] || fail "$what: the window looks the same as before the step"
}

# ---- the walk -----------------------------------------------------------------

CORVANTA_DEMO_DIR=$out/demo bash scripts/run.sh --demo --no-build >"$out/demo.log" 2>&1 &
pids+=($!)
begin "start"
# The main window (the splash before it has the program's name too).
main=$(wait_window ' - \(new\)$' 90) || exit 1
shot start 2

# System > Load (System's items: New, Load, ...): the file dialog opens in the
# demo folder.
begin "System > Load"
menu 0 Down Return
dialog=$(wait_window '^Load$') || exit 1
shot load-dialog
begin "Demo.grp loaded"
xdotool type --delay 40 "Demo.grp"
keys Return
wait_gone "$dialog"
wait_window '^Demo\.grp - ' >/dev/null || exit 1
shot demo-loaded 2

# Places inside the main window's client area (pixels from its top left) at
# the size it opens with: the On-Line box, the tree's groups and the status
# list's rows.
online=(30 711)
# The R window's channel 1 fader knob and mute box, and the group panel's
# fader knob at -30 dB, in their windows' client areas.
r_fader1=(266 85)
r_mute1=(267 266)
panel_knob=(60 211)
tree_main_stage=(100 121)
tree_delay_line=(98 175)
list_row=(250 120)
row_h=19

# Clicks at x,y of the main window's client area, the main window raised.
click_main() {
  click_in "$main" "$@"
}

# On-Line: the master/slave question (centred on the main window), answered as
# the slave PC ("Overwrite PC Settings": the program takes what the
# amplifiers hold).
begin "On-Line"
click_main "${online[@]}"
question=$(wait_window '^PC Master/PC Slave selection$') || exit 1
shot online-question
click_in "$question" 160 79
wait_gone "$question"
shot online 4

# A double click on each amplifier's row (the list shows the group chosen in
# the tree) opens its window, with no mismatch question on the way.
n=0
for group in main_stage delay_line; do
  for row in 0 1; do
    n=$((n + 1))
    begin "amplifier $n by a double click"
    if [ "$group" = main_stage ]; then click_main "${tree_main_stage[@]}"; else click_main "${tree_delay_line[@]}"; fi
    sleep 0.5
    click_main "${list_row[0]}" $((list_row[1] + row * row_h)) 2
    wait_window " - ID $n\$" >/dev/null || exit 1
    [ -z "$(window_of 'INCOMPATIBILITY|[Mm]ismatch')" ] || fail "a mismatch question came up"
    shot "amplifier-$n" 3
  done
done

# A volume and a mute in the R window (amplifier 2), places in its client area.
begin "R window: a volume"
r_window=$(wait_window ' - ID 2$') || exit 1
activate "$r_window"
[ "$(held 2 volume)" = "0,0" ] || fail "amplifier 2 does not start at 0 dB (volume=$(held 2 volume))"
window_picture "$r_window" "$out/r-before-volume.png"
# The fader of channel 1: its knob at the top (0 dB), dragged down.
xdotool mousemove --window "$r_window" ${r_fader1[0]} ${r_fader1[1]} mousedown 1 sleep 0.2 \
  mousemove_relative --sync 0 10 sleep 0.1 mousemove_relative --sync 0 30 sleep 0.2 mouseup 1
expect_held 2 volume 1 "> 0"
window_picture "$r_window" "$out/r-after-volume.png"
expect_changed "$out/r-before-volume.png" "$out/r-after-volume.png" "the R window's fader and read-out"
shot r-volume
begin "R window: a mute"
[ "$(held 2 mute)" = "0,0" ] || fail "amplifier 2 starts muted (mute=$(held 2 mute))"
click_in "$r_window" ${r_mute1[0]} ${r_mute1[1]}
expect_held 2 mute 1 "== 1"
shot r-mute 2

# Print preview of the R amplifier's settings (its window's print command on
# its Settings tab).
begin "R window: Settings tab"
click_in "$r_window" 143 9
shot r-settings 1
begin "R window: print preview"
click_in "$r_window" 569 101
preview=$(wait_window '^Anteprima di stampa$' 15) || exit 1
shot print-preview 3
close_window "$preview"

# The TAVO window's mute (amplifier 4): its lamp and its button.
begin "TAVO window: mute"
tavo=$(wait_window ' - ID 4$') || exit 1
[ "$(held 4 mute | cut -d, -f1)" = "0" ] || fail "amplifier 4 starts muted (mute=$(held 4 mute))"
click_in "$tavo" 173 59
expect_held 4 mute 1 "== 1"
shot tavo-mute 3
begin "TAVO window: mute off again"
click_in "$tavo" 173 59
expect_held 4 mute 1 "== 0"

# A window closed and opened again comes back where it was, frame and title
# bar included (at most 2 pixels away): the R window where the operator
# dragged it, each time; the assistant where it opened, and its replacement
# for an amplifier of the other series where the operator left the first.
# The frame's top left of a window, as "x y".
frame_at() {
  local ext
  ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  xwininfo -id "$1" | awk -v f="${ext:-0,0,0,0}" '
    /Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    END{ split(f,e,","); print x-e[1], y-e[3] }'
}
# Fails the walk when the window's frame lies more than 2 pixels from x y.
expect_at() {
  local w=$1 want=$2 got dx dy
  got=$(frame_at "$w")
  read -r dx dy < <(awk -v a="$got" -v b="$want" 'BEGIN{ split(a,p," "); split(b,q," "); print p[1]-q[1], p[2]-q[2] }')
  echo "desktop-walk:   $(xdotool getwindowname "$w") at $got (was at $want)"
  [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] || fail "'$(xdotool getwindowname "$w")' came back at $got, not at $want"
}
# Moves a window as an operator does with the window manager: Alt and a drag
# anywhere in it (openbox takes no synthetic drag on a title bar).
drag_window() {
  local w=$1 dx=$2 dy=$3 x y
  activate "$w"
  read -r x y < <(frame_at "$w")
  xdotool keydown alt mousemove $((x + 60)) $((y + 60)) mousedown 1 sleep 0.2 \
    mousemove_relative 5 5 sleep 0.1 mousemove_relative -- $((dx - 5)) $((dy - 5)) sleep 0.2 mouseup 1 keyup alt
  sleep 0.5
}

begin "R window: dragged, closed and opened again, three times"
r_window=$(wait_window ' - ID 2$') || exit 1
drag_window "$r_window" 240 170
r_place=$(frame_at "$r_window")
for round in 1 2 3; do
  close_window "$r_window"
  click_main "${tree_main_stage[@]}"
  sleep 0.5
  click_main "${list_row[0]}" $((list_row[1] + row_h)) 2
  r_window=$(wait_window ' - ID 2$') || exit 1
  sleep 0.5
  expect_at "$r_window" "$r_place"
done
shot r-reopened

# The tree's amplifier rows under Main stage, and the toolbar's Assistant.
tree_front_left=(120 139)
tree_front_right=(120 157)
toolbar_assistant=(331 37)
begin "assistant of the V/W amplifier, closed and opened again"
close_all_but_main
click_main "${tree_front_left[@]}"
click_main "${toolbar_assistant[@]}"
assistant=$(wait_window '^Assistant - .*\(ID: 1\)$') || exit 1
sleep 1
assistant_place=$(frame_at "$assistant")
shot assistant-vw
close_window "$assistant"
click_main "${toolbar_assistant[@]}"
assistant=$(wait_window '^Assistant - .*\(ID: 1\)$') || exit 1
sleep 1
expect_at "$assistant" "$assistant_place"
begin "assistant replaced by the R one where the operator left it"
drag_window "$assistant" -120 90
assistant_place=$(frame_at "$assistant")
click_main "${tree_front_right[@]}"
click_main "${toolbar_assistant[@]}"
assistant=$(wait_window '^Assistant - .*\(ID: 2\)$') || exit 1
sleep 1
[ -z "$(window_of '\(ID: 1\)$')" ] || { sleep 1; [ -z "$(window_of '\(ID: 1\)$')" ] || fail "the V/W assistant stayed open"; }
expect_at "$assistant" "$assistant_place"
shot assistant-r
close_window "$assistant"

# The group panel: the amplifier windows closed, a double click on a group's
# row in the tree.
begin "group panel by a double click on Main stage"
close_all_but_main
click_main "${tree_main_stage[@]}" 2
panel=$(wait_window '^Main stage$') || exit 1
shot group-panel 2
# Its attenuation: the fader's knob (at the bottom, -30 dB) dragged half way
# up. The group function is off, so the panel only shows it (its fader and its
# level) and nothing reaches the amplifiers.
begin "group panel: attenuation"
activate "$panel"
window_picture "$panel" "$out/panel-before.png"
volumes_before=$(held 1 volume)
xdotool mousemove --window "$panel" ${panel_knob[0]} ${panel_knob[1]} mousedown 1 sleep 0.2 \
  mousemove_relative --sync 0 -10 sleep 0.1 mousemove_relative --sync 0 -80 sleep 0.2 mouseup 1
sleep 0.5
window_picture "$panel" "$out/panel-after.png"
expect_changed "$out/panel-before.png" "$out/panel-after.png" "the group panel's fader and level"
[ "$(held 1 volume)" = "$volumes_before" ] || fail "the group's attenuation reached amplifier 1 with the group function off"
shot group-attenuation 2
begin "group panel: dragged, closed and opened again"
drag_window "$panel" 200 -60
panel_place=$(frame_at "$panel")
close_window "$panel"
click_main "${tree_main_stage[@]}" 2
panel=$(wait_window '^Main stage$') || exit 1
sleep 1
expect_at "$panel" "$panel_place"
shot group-panel-reopened
close_window "$panel"

# A menu item that opens a window: its step, the window's title, the shot's
# name, then the menu's index and the keys that reach the item.
menu_window() {
  local label=$1 title=$2 name=$3; shift 3
  begin "$label"
  menu "$@"
  local win
  win=$(wait_window "$title") || exit 1
  shot "$name" 2
  close_window "$win"
}

# Preferences: System, up from New past Exit and Log.
menu_window "System > Preferences" '^Preferences$' preferences 0 Up Up Up Return
# Tools: Scheduler, Amps test, Assistant, Statistics, &UpdateFirmware.
menu_window "Tools > Scheduler" '^Scheduler$' scheduler 2 Return
menu_window "Tools > Statistics" '^Network statistics$' statistics 2 Down Down Down Return
menu_window "Tools > UpdateFirmware (its accelerator U)" '^Firmware update$' firmware-update 2 u

begin "end"
shot end 1
# Every window must lie inside the screen, frame and title bar included.
read -r sw sh < <(xdpyinfo | awk '/dimensions:/{split($2,a,"x"); print a[1], a[2]}')
if ! awk -v sw="$sw" -v sh="$sh" '
  /^==/{shot=$2; next}
  { split($2,p,","); split($3,s,"x");
    if (p[1] < 0 || p[2] < 0 || p[1] + s[1] > sw || p[2] + s[2] > sh) { print "off the screen in " shot ": " $0; bad=1 } }
  END{ exit bad }' "$out/windows.txt"; then
  echo "desktop-walk: FAILED: a window was not fully inside the ${sw}x${sh} screen" >&2
  exit 1
fi
echo "desktop-walk: every window was inside the screen"
echo "desktop-walk: screenshots in $out"
