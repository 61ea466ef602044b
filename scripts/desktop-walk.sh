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
# TAVO window's mute, the group panel, preferences, scheduler, statistics,
# firmware update, print preview. windows.txt lists every window with its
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

# The newest visible window whose title matches.
window_of() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1
}

wait_window() {
  local w=""
  for _ in $(seq 1 "${2:-40}"); do
    w=$(window_of "$1")
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.25
  done
  echo "desktop-walk: no window '$1'" >&2
  return 1
}

# Clicks (or double clicks with 2) at x,y inside the window's client area.
click_in() {
  local w=$1 x=$2 y=$3 n=${4:-1}
  xdotool windowactivate --sync "$w" 2>/dev/null || xdotool windowfocus "$w"
  xdotool mousemove --window "$w" "$x" "$y" sleep 0.2 click --repeat "$n" --delay 120 1
}

keys() {
  xdotool key --delay 150 "$@"
}

# Closes a window: Escape as a dialog takes it, else its frame's close
# (never the main window: that would end the program).
close_window() {
  local w=${1:-}
  [ -n "$w" ] && [ "$w" != "$main" ] || return 0
  xdotool windowactivate --sync "$w" 2>/dev/null
  xdotool key --window "$w" Escape
  sleep 0.7
  if xwininfo -id "$w" 2>/dev/null | grep -q IsViewable && [ "$(xdotool getactivewindow)" = "$w" ]; then
    xdotool key alt+F4
    sleep 0.7
  fi
}

# Opens a menu of the main window from the keyboard: Alt, then Right as often
# as the menu's place on the bar, Down, then Down to the item, Return.
menu() {
  local menu_index=$1 item_index=$2
  xdotool windowactivate --sync "$main" 2>/dev/null
  keys alt
  for _ in $(seq 1 "$menu_index"); do keys Right; done
  keys Down
  for _ in $(seq 1 "$item_index"); do keys Down; done
  keys Return
}

# ---- the walk -----------------------------------------------------------------

CORVANTA_DEMO_DIR=$out/demo bash scripts/run.sh --demo --no-build >"$out/demo.log" 2>&1 &
pids+=($!)
# The main window (the splash before it has the program's name too).
main=$(wait_window ' - \(new\)$' 80) || exit 1
shot start 2

# System > Load: the file dialog opens in the demo folder.
menu 0 1
dialog=$(wait_window '^Load$') || exit 1
shot load-dialog
xdotool type --delay 40 "Demo.grp"
keys Return
shot demo-loaded 2

# Places inside the main window's client area (pixels from its top left) at
# the size it opens with: the On-Line box, the tree's groups and the status
# list's rows.
online=(30 711)
tree_main_stage=(100 121)
tree_delay_line=(98 175)
list_row=(250 120)
row_h=19
# In the R window: the print command on its Settings tab.
print_button=(569 101)

# Clicks at x,y of the main window's client area, the main window raised.
click_main() {
  click_in "$main" "$@"
}

# On-Line: the master/slave question (centred on the main window), answered as
# the slave PC ("Overwrite PC Settings": the program takes what the
# amplifiers hold).
click_main "${online[@]}"
question=$(wait_window 'PC Master/PC Slave selection' 20)
shot online-question
[ -n "$question" ] && xdotool mousemove --window "$main" 594 350 click 1
shot online 4

# A double click on each amplifier's row (the list shows the group chosen in
# the tree) opens its window.
n=0
for group in main_stage delay_line; do
  for row in 0 1; do
    n=$((n + 1))
    if [ "$group" = main_stage ]; then click_main "${tree_main_stage[@]}"; else click_main "${tree_delay_line[@]}"; fi
    sleep 0.5
    click_main "${list_row[0]}" $((list_row[1] + row * row_h)) 2
    shot "amplifier-$n" 3
  done
done

# A volume and a mute in the R window (amplifier 2), places in its client area.
r_window=$(window_of ' - ID 2$')
if [ -n "$r_window" ]; then
  xdotool windowactivate --sync "$r_window" 2>/dev/null
  xdotool mousemove --window "$r_window" 266 85 mousedown 1 mousemove_relative --sync 0 40 mouseup 1
  shot r-volume
  click_in "$r_window" 267 266
  shot r-mute 2
fi

# Print preview of the R amplifier's settings (its window's print command).
if [ -n "$r_window" ]; then
  click_in "$r_window" 143 9
  shot r-settings 1
  click_in "$r_window" "${print_button[@]}"
  shot print-preview 4
  close_window "$(xdotool getactivewindow)"
fi

# The TAVO window's mute (amplifier 4): its lamp and its button.
tavo=$(window_of ' - ID 4$')
if [ -n "$tavo" ]; then
  click_in "$tavo" 173 59
  shot tavo-mute 3
  click_in "$tavo" 173 59
fi

# The group panel: a double click on a group's row in the list of the plant.
click_main 75 104
sleep 0.5
click_main "${list_row[@]}" 2
shot group-panel 3
close_window "$(window_of '^Main stage$')"

# Preferences: System, up from the first item past Exit and Log.
menu_from_bottom() {
  xdotool windowactivate --sync "$main" 2>/dev/null
  keys alt
  for _ in $(seq 1 "$1"); do keys Right; done
  keys Down
  for _ in $(seq 1 "$2"); do keys Up; done
  keys Return
}
menu_from_bottom 0 3
shot preferences 3
close_window "$(window_of '^Preferences$')"

# Scheduler, statistics and firmware update from the Tools menu.
menu 2 0
shot scheduler 3
close_window "$(xdotool getactivewindow)"
menu 2 3
shot statistics 3
close_window "$(xdotool getactivewindow)"
menu_from_bottom 2 1
shot firmware-update 3
close_window "$(xdotool getactivewindow)"

shot end 1
# Every window must lie inside the screen, frame and title bar included.
read -r sw sh < <(xdpyinfo | awk '/dimensions:/{split($2,a,"x"); print a[1], a[2]}')
awk -v sw="$sw" -v sh="$sh" '
  /^==/{shot=$2; next}
  { split($2,p,","); split($3,s,"x");
    if (p[1] < 0 || p[2] < 0 || p[1] + s[1] > sw || p[2] + s[2] > sh) { print "off the screen in " shot ": " $0; bad=1 } }
  END{ exit bad }' "$out/windows.txt" && echo "desktop-walk: every window was inside the screen"
echo "desktop-walk: screenshots in $out"
