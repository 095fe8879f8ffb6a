#!/usr/bin/env bash
# End to end under Xvfb against kestrel-sim: Servo > Check-up... from the menu, a
# small plan typed in, started and cancelled half-way (nothing more goes to the
# servo, which stays where it was sent), then run to the end; the HTML report is
# saved with its JSON, checked to load nothing from outside and rendered to PNG.
#   checkup_window.sh BIN_DIR ARTIFACT_DIR RENDER_REPORT
set -eu
BIN_DIR="$1"
ARTIFACTS="$2"
RENDER_REPORT="$3"
source "$(dirname "$0")/e2e_session.sh"

require_x11_tools
start_session

# moves_after MARK: the set-position targets the simulator received after MARK.
moves_after() {
  lines_after "$SIM_LOG" "$1" | sed -n 's/^RX ff 06 96 \(..\) \(..\) fe$/\1\2/p' | while read -r hex; do
    echo $((16#$hex))
  done
}

note "connecting"
connect_through_port_dialog
wait_after "$SIM_LOG" 0 '^RX ff 04 97 fe$' 10

note "Servo > Check-up..."
choose_menu_by_keys "$SERVO_MENU_KEY" "$SERVO_CHECKUP_KEY"
CHECKUP=$(wait_for_window "$(en_string checkup_title)" 10) || fail "the check-up window did not open"
xdotool windowmove --sync "$CHECKUP" 0 0 2>/dev/null || xdotool windowmove "$CHECKUP" 0 0
timeout 5 xdotool windowfocus --sync "$CHECKUP" 2>/dev/null || true
sleep 0.5

# The plan's fields come first: lowest, highest, steps, hold time.
for value in 300 700 4 1.5; do
  xdotool key ctrl+a
  xdotool type --delay 30 "$value"
  xdotool key Tab
done
shot checkup-plan

# --- Start, then cancel half-way ---------------------------------------------------
note "start, cancel after the second move"
log_mark=$(mark "$KESTREL_LOG")
sim_mark=$(mark "$SIM_LOG")
press_key_in "$CHECKUP" ctrl+r
wait_after "$KESTREL_LOG" "$log_mark" 'Check-up started: positions 300\.\.700 in 4 steps, hold 1\.5 s' 5
for i in $(seq 1 100); do
  [ "$(moves_after "$sim_mark" | wc -l)" -ge 2 ] && break
  sleep 0.05
done
[ "$(moves_after "$sim_mark" | wc -l)" -ge 2 ] || fail "the check-up sent no second move"
press_key_in "$CHECKUP" Escape
wait_after "$KESTREL_LOG" "$log_mark" 'Check-up ended: cancelled' 5
# A read of the live values already on the line is finished by the decoder's chain
# (items 17 to 20); after that, nothing.
sleep 0.2
after_cancel=$(mark "$SIM_LOG")
sleep 1.5
sent=$(lines_after "$SIM_LOG" "$after_cancel" | grep -c '^RX ' || true)
[ "$sent" -eq 0 ] || { lines_after "$SIM_LOG" "$after_cancel" >&2; fail "$sent frames reached the servo after the cancel"; }
if lines_after "$SIM_LOG" "$sim_mark" | grep -q '^RX ff 04 93 fe$'; then fail "the cancel released the torque"; fi
moves=$(moves_after "$sim_mark" | tr '\n' ' ')
for target in $moves; do
  [ "$target" -ge 300 ] && [ "$target" -le 700 ] || fail "a move to $target left the plan's range"
done
left_at=$(moves_after "$sim_mark" | tail -n 1)
note "cancelled after the moves $moves"
screenshot "$ARTIFACTS/checkup-cancelled.png" "$CHECKUP"

# --- Run to the end ----------------------------------------------------------------
note "start again and run to the end"
log_mark=$(mark "$KESTREL_LOG")
press_key_in "$CHECKUP" ctrl+r
wait_after "$KESTREL_LOG" "$log_mark" 'Check-up ended: completed' 30
sleep 0.5
screenshot "$ARTIFACTS/checkup-window.png" "$CHECKUP"

note "Save Report..."
press_key_in "$CHECKUP" ctrl+shift+s
answer_file_dialog "$ARTIFACTS/checkup-report.html"
wait_for_saved "$ARTIFACTS/checkup-report.html"
wait_for_saved "$ARTIFACTS/checkup-report.json"  # beside it
grep -q '"outcome": "completed"' "$ARTIFACTS/checkup-report.json" || fail "the saved report is not of a completed run"
# The run started where the cancelled one had left the servo.
start_position=$(sed -n 's/^ *"startPosition": \([0-9]*\),*$/\1/p' "$ARTIFACTS/checkup-report.json" | head -n 1)
[ -n "$start_position" ] || fail "the report holds no start position"
[ $((start_position - left_at)) -le 8 ] && [ $((left_at - start_position)) -le 8 ] ||
  fail "the servo stood at $start_position after the cancel, not at its last target $left_at"

note "rendering the report"
"$RENDER_REPORT" "$ARTIFACTS/checkup-report.html" "$ARTIFACTS/checkup-report.png" ||
  fail "the report could not be rendered, or it loads something from outside"
