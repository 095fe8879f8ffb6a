#!/usr/bin/env bash
# End to end under Xvfb: another program holds the simulator's port, so the wait
# dialog says the port is busy and offers "Diagnose…". The doctor's window, opened
# from there, names the holder; its report copied as text names it too. Once the
# port is free, running the checks again passes every one.
#   doctor_window.sh BIN_DIR ARTIFACT_DIR
set -eu
BIN_DIR="$1"
ARTIFACTS="$2"
source "$(dirname "$0")/e2e_session.sh"

require_x11_tools
start_session

hold_port_elsewhere
device=$HELD_DEVICE

note "confirming the port while another program holds it"
start=$(mark "$KESTREL_LOG")
confirm_port_dialog
wait_after "$KESTREL_LOG" "$start" 'Serial port usb-kestrel-sim encountered an error: busy' 10
sleep 0.5
shot wait-dialog-offers-diagnose

note "Diagnose… in the wait dialog"
read -r wx wy ww wh < <(ui_rect ContrainerView_WaitView)
click_at $((CONTENT_X + wx + ww - WAIT_DIAGNOSE_FROM_RIGHT)) $((CONTENT_Y + wy + wh - WAIT_BUTTON_FROM_BOTTOM))
doctor=$(wait_for_window "$(en_string doctor_window_title)" 20) || fail "the doctor's window did not open"
wait_after "$KESTREL_LOG" "$start" "Doctor holders failure: sleep \(pid $HOLDER_PID\) has $device open" 20
wait_after "$KESTREL_LOG" "$start" 'Doctor board failure: The port could not be opened: busy' 20
wait_after "$KESTREL_LOG" "$start" 'Doctor reply_time ' 20
sleep 0.5
shot doctor-names-the-holder

note "copying the report as text"
press_key_in "$doctor" ctrl+shift+c
sleep 0.3
report=$(clipboard)
printf '%s\n' "$report" >"$ARTIFACTS/doctor-report.txt"
grep -q "^Kestrel connection doctor: usb-kestrel-sim ($device)\$" <<<"$report" || fail "the copied report has no heading: $report"
grep -q "^FAIL  Other programs   sleep (pid $HOLDER_PID) has $device open" <<<"$report" || fail "the copied report does not name the holder"
grep -q "fix: Close sleep, or end it: kill $HOLDER_PID" <<<"$report" || fail "the copied report has no fix for the holder"

note "the port free again: running the checks again"
free_held_port
again=$(mark "$KESTREL_LOG")
press_key_in "$doctor" ctrl+r
wait_after "$KESTREL_LOG" "$again" 'Doctor reply_time pass' 20
if [ "$(count_after "$KESTREL_LOG" "$again" '^.*Doctor [a-z_]+ (warning|failure):')" -ne 0 ]; then
  fail "a check did not pass on the free port: $(lines_after "$KESTREL_LOG" "$again" | grep Doctor)"
fi
sleep 0.5
shot doctor-all-pass
note "doctor window: passed"
