#!/usr/bin/env bash
# End to end under Xvfb, by keyboard alone: the port dialog opens with Ctrl+K and
# confirms with Return, the Servo menu's keys reach the servo (Ctrl+Shift+R reads the
# settings), and Connection > Disconnect (Ctrl+Shift+K) frees the port: kestrel-cli
# then finds the servo through it while Kestrel stays open, and Kestrel's own keys
# send nothing more.
#   keyboard_and_disconnect.sh BIN_DIR ARTIFACT_DIR
set -eu
BIN_DIR="$1"
ARTIFACTS="$2"
source "$(dirname "$0")/e2e_session.sh"

require_x11_tools
start_session

note "connecting with Ctrl+K and Return"
start=$(mark "$KESTREL_LOG")
press_key_in "$MAIN_WINDOW" ctrl+k
dialog=$(wait_for_window "$(en_title port_setting)" 20) || fail "Ctrl+K opened no port dialog"
wait_after "$KESTREL_LOG" "$start" 'comboBox=0,Name=usb-kestrel-sim' 10
press_key_in "$dialog" Return
wait_until_gone "$dialog" 10
wait_after "$KESTREL_LOG" "$start" 'PresentLoad=' 90
shot connected

note "Servo > Read Settings: Ctrl+Shift+R"
sim_start=$(mark "$SIM_LOG")
press_key_in "$MAIN_WINDOW" ctrl+shift+r
wait_after "$SIM_LOG" "$sim_start" '^RX ff 05 91 01 fe$' 10

note "Connection > Disconnect: Ctrl+Shift+K"
start=$(mark "$KESTREL_LOG")
press_key_in "$MAIN_WINDOW" ctrl+shift+k
wait_after "$KESTREL_LOG" "$start" 'Disconnect from usb-kestrel-sim' 10
sleep 0.5
shot disconnected

note "kestrel-cli uses the port while Kestrel stays open"
cli_out=$("$BIN_DIR/kestrel-cli" --port-dir "$SESSION_DIR/ports" --port usb-kestrel-sim detect 2>&1) ||
  fail "kestrel-cli could not use the port after Disconnect: $cli_out"
note "kestrel-cli: $cli_out"
kill -0 "$KESTREL_PID" || fail "Kestrel ended"

note "after Disconnect Kestrel's commands send nothing"
sim_start=$(mark "$SIM_LOG")
press_key_in "$MAIN_WINDOW" ctrl+shift+r
sleep 1
[ "$(count_after "$SIM_LOG" "$sim_start" '^RX ')" -eq 0 ] ||
  fail "a frame went out after Disconnect: $(lines_after "$SIM_LOG" "$sim_start" | grep '^RX ' | head -n 1)"
note "keyboard and disconnect: passed"
