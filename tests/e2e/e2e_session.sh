# Shared by the end-to-end tests: one private X server, runtime folder and port
# folder per test, kestrel-sim on a pseudo-terminal in that folder, and the real
# Kestrel driven with xdotool as a user would drive it. Source it after setting
#   BIN_DIR        the folder with kestrel and kestrel-sim
#   ARTIFACTS      where screenshots and logs are kept (emptied first)
# It defines functions only; start_session starts everything and arranges for it
# all to be stopped when the test script exits. A script killed outright (SIGKILL,
# a time limit) runs no trap: test_guard, which every test runs under, then ends
# what it started.

E2E_SOURCE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$E2E_SOURCE_DIR/scripts/x11_session.sh"

EDITOR_UI="$E2E_SOURCE_DIR/resources/ui/view_controller.ui"
STRINGS_EN="$E2E_SOURCE_DIR/resources/strings/en.lproj/Localizable.strings"

# ---------------------------------------------------------------------------
# Where things are on the screen. There is no window manager on Xvfb: the main
# window sits at the screen's top left, its menu bar on top and the 1024x768
# editor content below it. Editor widgets are found from their absolute geometry
# in resources/ui/view_controller.ui (Qt coordinates, origin top left); the rest
# is laid out by Qt and measured once from screenshots (DejaVu Sans, --lang en).

# Menu bar titles "File", "Edit", "Servo", "Connection" and "Tools": x of a point
# inside each title, from the main window's left edge.
MENU_FILE_X=75
MENU_EDIT_X=112
MENU_SERVO_X=155
MENU_CONNECTION_X=220
MENU_TOOLS_X=283
# The Connection menu: Serial Port..., Detect Servo, Disconnect, Diagnose...
CONNECTION_MENU_ITEMS=4
# The Servo menu has separators, so its items are chosen by their Alt letters
# (choose_menu_by_keys): the menu's own and each item's, as --lang en marks them.
SERVO_MENU_KEY=s
SERVO_REBOOT_KEY=e
SERVO_RESET_KEY=f
SERVO_SNAPSHOTS_KEY=s
SERVO_CHECKUP_KEY=c
# The embedded confirmation dialog (resources/ui/msg_main.ui) fills its container
# ContrainerView_MsgView: 110x30 buttons in the bottom row, 22 from the right edge,
# 16 from the bottom edge, 10 apart; Confirm is the right one, Cancel left of it.
MSG_BUTTON_FROM_BOTTOM=$((16 + 15))
MSG_CONFIRM_FROM_RIGHT=$((22 + 55))
MSG_CANCEL_FROM_RIGHT=$((22 + 110 + 10 + 55))
# The wait dialog (resources/ui/wait_main.ui) fills ContrainerView_WaitView: its
# 110x30 buttons in the bottom row, 22 from the right edge, 16 from the bottom, 10
# apart; Diagnose... left of the close button.
WAIT_BUTTON_FROM_BOTTOM=$((16 + 15))
WAIT_CLOSE_FROM_RIGHT=$((22 + 55))
WAIT_DIAGNOSE_FROM_RIGHT=$((22 + 110 + 10 + 55))
# The port settings dialog (resources/ui/config.ui), a window of its own: Confirm
# is the last button of the bottom row, inside 20 from the right, 16 from the bottom.
CONFIG_CONFIRM_FROM_RIGHT=45
CONFIG_CONFIRM_FROM_BOTTOM=27
# The editor content's top left on the screen; set by start_session.
CONTENT_X=0
CONTENT_Y=0
MAIN_WINDOW_Y=0
# ---------------------------------------------------------------------------

# require_x11_tools: skips the test (exit 77) when the X tools are not installed.
require_x11_tools() {
  local tool missing=()
  for tool in Xvfb xdotool xdpyinfo import xclip; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIP: missing ${missing[*]} (./test installs them: xvfb xdotool x11-utils imagemagick xclip)"
    exit 77
  fi
}

note() { echo "-- $*"; }

# fail MESSAGE: ends the test as failed (the exit trap keeps a screenshot and the logs).
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# en_string KEY: the English text of a strings-table key.
en_string() {
  sed -n "s/^\"$1\" = \"\(.*\)\";\$/\1/p" "$STRINGS_EN" | head -n 1
}

# en_title KEY: the English text of KEY as a window title shows it, without the "&"
# that marks the Alt letter of a menu text.
en_title() { en_string "$1" | sed 's/&\(.\)/\1/g'; }

# ui_rect NAME: "x y width height" of a widget of the editor layout.
ui_rect() {
  awk -v name="$1" '
    function value(text, tag) {
      if (match(text, "<" tag ">-?[0-9]+</" tag ">")) return substr(text, RSTART + length(tag) + 2, RLENGTH - 2 * length(tag) - 5)
      return ""
    }
    index($0, "<widget ") && index($0, "name=\"" name "\"") { found = 1 }
    found { text = text $0; if (text ~ /<\/rect>/) { print value(text, "x"), value(text, "y"), value(text, "width"), value(text, "height"); exit } }
  ' "$EDITOR_UI"
}

# widget_centre NAME: the screen point "x y" at the centre of an editor widget.
widget_centre() {
  local x y w h
  read -r x y w h < <(ui_rect "$1")
  [ -n "$h" ] || fail "no widget $1 in $EDITOR_UI"
  echo "$((CONTENT_X + x + w / 2)) $((CONTENT_Y + y + h / 2))"
}

# content_point X Y: the screen point of a point of the editor content.
content_point() { echo "$((CONTENT_X + $1)) $((CONTENT_Y + $2))"; }

# move_to X Y: moves the pointer to a screen point and waits until it is there.
# xdotool's --sync waits for the pointer to leave the point it was at: asked to move
# to where the pointer already is (a second click on the same field), it would wait
# out its own time limit. Such a move is left out.
move_to() {
  local at
  at=$(xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^[XY]=//p' | tr '\n' ' ')
  [ "$at" = "$1 $2 " ] && return 0
  xdotool mousemove --sync "$1" "$2"
}
click_at() { move_to "$1" "$2" && xdotool click 1; }
click_widget() { click_at $(widget_centre "$1"); }

# type_into NAME TEXT: clicks a field, replaces its text by TEXT and presses Return.
type_into() {
  click_widget "$1"
  xdotool key ctrl+a
  xdotool type --delay 60 "$2"
  xdotool key Return
}

clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null || true; }
primary_selection() { timeout 5 xclip -o -selection primary 2>/dev/null || true; }

# field_text NAME: the text a field shows, selected and copied as a user would.
field_text() {
  click_widget "$1"
  xdotool key ctrl+a ctrl+c
  sleep 0.2
  clipboard
}

# notice_text: the notice view's text, selected with a drag over the whole view.
notice_text() {
  local x y w h
  read -r x y w h < <(ui_rect NoticeMSGview)
  move_to $((CONTENT_X + x + 8)) $((CONTENT_Y + y + 8))
  xdotool mousedown 1
  move_to $((CONTENT_X + x + w / 2)) $((CONTENT_Y + y + h / 2))
  move_to $((CONTENT_X + x + w - 12)) $((CONTENT_Y + y + h - 8))
  xdotool mouseup 1
  sleep 0.2
  primary_selection
}

# press_key_in WINDOW KEY: gives a window the keyboard and presses a key there.
press_key_in() {
  timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key "$2"
}

# wait_until_gone WINDOW SECONDS
wait_until_gone() {
  local i
  for i in $(seq 1 $(($2 * 10))); do
    if ! xdotool search --onlyvisible --name '' 2>/dev/null | grep -q -x "$1"; then return 0; fi
    sleep 0.1
  done
  fail "window $1 ($(xdotool getwindowname "$1" 2>/dev/null)) is still shown after $2 s"
}

# choose_menu_item TITLE_X INDEX COUNT: opens a menu of the menu bar with a click
# on its title and clicks item INDEX (from 0) of its COUNT items.
choose_menu_item() {
  local popup x y h
  # The menu bar runs across the top of the main window, wherever a remembered place
  # put the window.
  click_at $((CONTENT_X + $1)) $(((MAIN_WINDOW_Y + CONTENT_Y) / 2))
  popup=$(menu_popup) || fail "the menu at x=$1 did not open"
  x=$(window_geometry "$popup" X)
  y=$(window_geometry "$popup" Y)
  h=$(window_geometry "$popup" HEIGHT)
  click_at $((x + 40)) $((y + h * (2 * $2 + 1) / (2 * $3)))
  wait_until_gone "$popup" 10
}

# choose_menu_by_keys MENU_KEY ITEM_KEY: opens a menu of the menu bar with Alt and its
# letter and chooses an item by its letter, as a keyboard user does.
choose_menu_by_keys() {
  local popup
  press_key_in "$MAIN_WINDOW" "alt+$1"
  popup=$(menu_popup) || fail "Alt+$1 opened no menu"
  xdotool key "$2"
  wait_until_gone "$popup" 10
}

# menu_popup: the id of the menu that has just opened, once it is mapped.
menu_popup() {
  local id i
  for i in $(seq 1 100); do
    for id in $(windows_named Kestrel); do
      # Not a main window (another running Kestrel's is named the same).
      if [ "$id" != "$MAIN_WINDOW" ] && [ "$(window_geometry "$id" WIDTH)" -lt 1024 ]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

# Log marks: a mark is a file's line count; "after" means the lines added since.
mark() { wc -l <"$1"; }
lines_after() { tail -n +$(($2 + 1)) "$1"; }

# wait_after FILE MARK PATTERN SECONDS: waits for a line matching PATTERN after MARK.
wait_after() {
  local i
  for i in $(seq 1 $(($4 * 10))); do
    if lines_after "$1" "$2" | grep -E "$3" >/dev/null; then return 0; fi
    sleep 0.1
  done
  fail "timed out after $4 s waiting for '$3' in $(basename "$1")"
}

# count_after FILE MARK PATTERN
count_after() { lines_after "$1" "$2" | grep -c -E "$3" || true; }

# shot NAME: a screenshot kept as an artifact.
shot() {
  screenshot "$ARTIFACTS/$1.png"
  note "screenshot $ARTIFACTS/$1.png"
}

end_session() {
  local status=$?
  trap - EXIT
  if [ "$status" -ne 0 ] && [ -n "${DISPLAY:-}" ]; then
    screenshot "$ARTIFACTS/failure.png" 2>/dev/null && echo "screenshot at failure: $ARTIFACTS/failure.png" >&2
    echo "--- last lines of $KESTREL_LOG" >&2
    tail -n 25 "$KESTREL_LOG" >&2 2>/dev/null || true
    echo "--- last lines of $SIM_LOG" >&2
    tail -n 25 "$SIM_LOG" >&2 2>/dev/null || true
  fi
  local pid
  # EXTRA_PIDS: more programs a test started (a second Kestrel, a second simulator).
  for pid in ${KESTREL_PID:-} ${SIM_PID:-} ${EXTRA_PIDS:-}; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ -n "${XVFB_PID:-}" ]; then
    stop_xvfb
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  if [ -n "${SESSION_DIR:-}" ]; then rm -rf "$SESSION_DIR"; fi
  echo "artifacts in $ARTIFACTS:"
  ls -1 "$ARTIFACTS" 2>/dev/null | sed "s|^|  $ARTIFACTS/|"
  exit "$status"
}

# start_session [kestrel-sim options...]: starts Xvfb, kestrel-sim and Kestrel, and
# waits until Kestrel's window is shown and it has found the simulator's port.
start_session() {
  [ -x "$BIN_DIR/kestrel" ] && [ -x "$BIN_DIR/kestrel-sim" ] || fail "kestrel and kestrel-sim are not built in $BIN_DIR"
  rm -rf "$ARTIFACTS"
  mkdir -p "$ARTIFACTS"
  KESTREL_LOG="$ARTIFACTS/kestrel.log"
  SIM_LOG="$ARTIFACTS/kestrel-sim.log"
  SESSION_DIR=$(mktemp -d /tmp/kestrel-e2e.XXXXXX)
  trap end_session EXIT
  trap 'exit 143' INT TERM

  # Nothing of the user's session, and the X platform on the private display.
  use_private_session "$SESSION_DIR"
  export QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
  mkdir -p "$SESSION_DIR/ports"

  start_xvfb || fail "Xvfb did not start"
  note "Xvfb on $DISPLAY"

  "$BIN_DIR/kestrel-sim" --link "$SESSION_DIR/ports/usb-kestrel-sim" "$@" 2>"$SIM_LOG" &
  SIM_PID=$!
  wait_for_log "$SIM_LOG" '^LINK ' 20 || fail "kestrel-sim did not start"

  start_kestrel
}

# start_kestrel: starts Kestrel (again) in the session and waits until its window is
# shown and it has found the simulator's port. Each start logs to a file of its own.
start_kestrel() {
  KESTREL_RUNS=$((${KESTREL_RUNS:-0} + 1))
  if [ "$KESTREL_RUNS" -gt 1 ]; then KESTREL_LOG="$ARTIFACTS/kestrel-$KESTREL_RUNS.log"; fi
  # KESTREL_START_WITH: a command that starts the program, e.g. env with its signals reset.
  ${KESTREL_START_WITH:-} "$BIN_DIR/kestrel" --port-dir "$SESSION_DIR/ports" --lang en >>"$ARTIFACTS/kestrel.stdout" 2>"$KESTREL_LOG" &
  KESTREL_PID=$!
  MAIN_WINDOW=$(kestrel_window) || fail "Kestrel's window did not appear"
  wait_for_log "$KESTREL_LOG" 'Find Serial port usb-kestrel-sim' 30 || fail "Kestrel did not find the simulator's port"
  # The port was there before Kestrel started: it is found, never announced.
  sleep 0.5
  if grep -q 'Ports were connected' "$KESTREL_LOG"; then fail "a port present at start was announced as plugged in"; fi

  # The editor content fills the window below the menu bar.
  local height
  height=$(window_geometry "$MAIN_WINDOW" HEIGHT)
  MAIN_WINDOW_Y=$(window_geometry "$MAIN_WINDOW" Y)
  CONTENT_X=$(window_geometry "$MAIN_WINDOW" X)
  CONTENT_Y=$((MAIN_WINDOW_Y + height - 768))
  [ "$((CONTENT_Y))" -gt 0 ] || fail "no menu bar above the editor (window height $height)"
  note "editor content at $CONTENT_X,$CONTENT_Y (menu bar $((CONTENT_Y)) px)"
}

# confirm_port_dialog [SHOT]: Connection > Serial Port..., waits until the dialog lists
# the simulator's port, keeps a screenshot named SHOT (when given), confirms, and
# waits until the dialog has gone.
confirm_port_dialog() {
  local start dialog
  start=$(mark "$KESTREL_LOG")
  choose_menu_item "$MENU_CONNECTION_X" 0 "$CONNECTION_MENU_ITEMS"
  dialog=$(wait_for_window "$(en_title port_setting)" 20) || fail "the port settings dialog did not open"
  wait_after "$KESTREL_LOG" "$start" 'comboBox=0,Name=usb-kestrel-sim' 10
  if [ -n "${1:-}" ]; then shot "$1"; fi
  click_at $(($(window_geometry "$dialog" X) + $(window_geometry "$dialog" WIDTH) - CONFIG_CONFIRM_FROM_RIGHT)) \
           $(($(window_geometry "$dialog" Y) + $(window_geometry "$dialog" HEIGHT) - CONFIG_CONFIRM_FROM_BOTTOM))
  wait_until_gone "$dialog" 10
}

# connect_through_port_dialog: Connection > Serial Port..., confirm, and wait until
# the read chain has filled every field.
connect_through_port_dialog() {
  local start sim_start
  start=$(mark "$KESTREL_LOG")
  sim_start=$(mark "$SIM_LOG")
  confirm_port_dialog port-dialog
  # The program waits 5 s after the port opens, with the wait dialog shown.
  sleep 1
  shot connecting
  wait_after "$KESTREL_LOG" "$start" 'PresentLoad=' 90
  # This connection's chain reached the last item (an earlier one's does not count).
  wait_after "$SIM_LOG" "$sim_start" '^TX ff 07 91 14 ' 10
}

# hold_port_elsewhere: another program takes the simulator's port the way Kestrel
# does (locked) and keeps it; HOLDER_PID is its pid and HELD_DEVICE the device. It
# goes with the session, which still ends with the script's status.
hold_port_elsewhere() {
  HELD_DEVICE=$(readlink -f "$SESSION_DIR/ports/usb-kestrel-sim")
  flock --exclusive --no-fork "$HELD_DEVICE" sleep 300 &
  HOLDER_PID=$!
  trap 'status=$?; kill "$HOLDER_PID" 2>/dev/null || true; (exit "$status"); end_session' EXIT
  sleep 0.3
}

# free_held_port: ends the program that hold_port_elsewhere started.
free_held_port() {
  kill "$HOLDER_PID"
  wait "$HOLDER_PID" 2>/dev/null || true
}

# sim_position [MARK]: the position in the simulator's last position reply after MARK.
sim_position() {
  local reply
  reply=$(lines_after "$SIM_LOG" "${1:-0}" | grep -E '^TX ff 06 97 ' | tail -n 1)
  [ -n "$reply" ] || fail "the simulator sent no position reply"
  set -- $reply
  echo $((16#$5 * 256 + 16#$6))
}

# answer_file_dialog PATH: types PATH into the file dialog that opens next and accepts it.
answer_file_dialog() {
  local dialog
  dialog=$(wait_for_window 'Open|Save As|Save' 20) || fail "no file dialog opened"
  timeout 5 xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  sleep 0.3
  # Over any name the panel suggests.
  xdotool key ctrl+a
  xdotool type --delay 30 "$1"
  sleep 0.3
  xdotool key Return
  wait_until_gone "$dialog" 10
  sleep 0.3
}

# wait_for_saved PATH [SECONDS]: waits until the program has written PATH (it writes
# a whole file at once, after the file dialog has closed), or fails.
wait_for_saved() {
  local tries=$((${2:-10} * 10))
  while [ ! -s "$1" ] && [ "$tries" -gt 0 ]; do
    sleep 0.1
    tries=$((tries - 1))
  done
  [ -s "$1" ] || fail "$1 was not saved"
}

# sim_value ITEM_HEX [MARK]: the value of a setting or status item (two hex digits)
# in the simulator's last read reply after MARK, as a decimal number.
sim_value() {
  local reply
  reply=$(lines_after "$SIM_LOG" "${2:-0}" | grep -E "^TX ff 07 91 $1 " | tail -n 1)
  [ -n "$reply" ] || fail "the simulator sent no read reply for item $1"
  set -- $reply
  echo $((16#$6 * 256 + 16#$7))
}
