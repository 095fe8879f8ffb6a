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
hold_port_elsewhere

note "confirming the port while another program holds it"
start=$(mark "$KESTREL_LOG")
confirm_port_dialog
wait_after "$KESTREL_LOG" "$start" 'Serial port usb-kestrel-sim encountered an error: busy: .*sleep \(pid '"$HOLDER_PID"'\)' 10
sleep 1.5  # past the first countdown steps: none may follow
shot busy-port
if grep -q -x 'RX ff 04 90 fe' "$SIM_LOG"; then fail "the init command went out on a port that never opened"; fi
if [ "$(count_after "$KESTREL_LOG" "$start" '^.*cnt=[0-9]+$')" -ne 0 ]; then
  fail "the connection countdown ran for a port that failed to open"
fi

# --- The port is free again: close the wait dialog and confirm once more ------
free_held_port
read -r wx wy ww wh < <(ui_rect ContrainerView_WaitView)
click_at $((CONTENT_X + wx + ww - WAIT_CLOSE_FROM_RIGHT)) $((CONTENT_Y + wy + wh - WAIT_BUTTON_FROM_BOTTOM))
note "confirming again with the port free"
connect_through_port_dialog
grep -q -x 'RX ff 04 90 fe' "$SIM_LOG" || fail "the simulator never received the detection frame"
shot connected-after-busy
note "busy port: passed"
