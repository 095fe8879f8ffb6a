#!/usr/bin/env bash
# End to end under Xvfb: another program holds the simulator's port. Confirming the
# port settings dialog must say so at once, in the wait dialog and the status line,
# naming the program, instead of waiting for a servo behind a port that never
# opened. Once the port is free, closing the wait dialog and confirming again
# connects.
#   busy_port.sh BIN_DIR ARTIFACT_DIR
set -eu
BIN_DIR="$1"
ARTIFACTS="$2"
source "$(dirname "$0")/e2e_session.sh"

require_x11_tools
start_session

# --- Another program takes the port ------------------------------------------
device=$(readlink -f "$SESSION_DIR/ports/usb-kestrel-sim")
flock --exclusive --no-fork "$device" sleep 300 &
HOLDER_PID=$!
# The holder goes with the session; the session still ends with the script's status.
trap 'status=$?; kill "$HOLDER_PID" 2>/dev/null || true; (exit "$status"); end_session' EXIT
sleep 0.3

note "confirming the port while another program holds it"
start=$(mark "$KESTREL_LOG")
choose_menu_item "$MENU_CONNECTION_X" 0 "$CONNECTION_MENU_ITEMS"
dialog=$(wait_for_window "$(en_string port_setting)" 20) || fail "the port settings dialog did not open"
wait_after "$KESTREL_LOG" "$start" 'comboBox=0,Name=usb-kestrel-sim' 10
click_at $(($(window_geometry "$dialog" X) + $(window_geometry "$dialog" WIDTH) - CONFIG_CONFIRM_FROM_RIGHT)) \
         $(($(window_geometry "$dialog" Y) + $(window_geometry "$dialog" HEIGHT) - CONFIG_CONFIRM_FROM_BOTTOM))
wait_until_gone "$dialog" 10
wait_after "$KESTREL_LOG" "$start" 'Serial port usb-kestrel-sim encountered an error: busy: .*sleep \(pid '"$HOLDER_PID"'\)' 10
sleep 1.5  # past the first countdown steps: none may follow
shot busy-port
if grep -q -x 'RX ff 04 90 fe' "$SIM_LOG"; then fail "the init command went out on a port that never opened"; fi
if [ "$(count_after "$KESTREL_LOG" "$start" '^.*cnt=[0-9]+$')" -ne 0 ]; then
  fail "the connection countdown ran for a port that failed to open"
fi

# --- The port is free again: close the wait dialog and confirm once more ------
kill "$HOLDER_PID"
wait "$HOLDER_PID" 2>/dev/null || true
read -r wx wy ww wh < <(ui_rect ContrainerView_WaitView)
click_at $((CONTENT_X + wx + ww - WAIT_CLOSE_FROM_RIGHT)) $((CONTENT_Y + wy + wh - WAIT_BUTTON_FROM_BOTTOM))
note "confirming again with the port free"
connect_through_port_dialog
grep -q -x 'RX ff 04 90 fe' "$SIM_LOG" || fail "the simulator never received the detection frame"
shot connected-after-busy
note "busy port: passed"
