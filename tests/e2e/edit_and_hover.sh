#!/usr/bin/env bash
# End to end under Xvfb: type a new maximum temperature and write all settings,
# have an out-of-range servo ID refused and restored, and read the status error
# list from the hover help while the servo reports over-temperature. Checked by the
# frames kestrel-sim receives, Kestrel's log, the texts of the fields and of the
# notice view (selected and copied as a user would) and screenshots.
#   edit_and_hover.sh BIN_DIR ARTIFACT_DIR
set -eu
BIN_DIR="$1"
ARTIFACTS="$2"
source "$(dirname "$0")/e2e_session.sh"

require_x11_tools
start_session

# A maximum temperature below the simulated servo's (room temperature and up), so
# that it reports over-temperature once the check period has passed.
NEW_MAX_TEMPERATURE=20
OVER_TEMPERATURE_BIT=4

# hover_status_errors SHOT: points at the status error row, keeps a screenshot and
# prints the notice view's text.
hover_status_errors() {
  move_to $(widget_centre status_error)
  sleep 0.3
  shot "$1" >&2
  notice_text
}

note "connecting through Connection > Serial Port..."
connect_through_port_dialog

# --- Hover help without status errors ----------------------------------------
help=$(en_string NoticeMsg_status_error)
shown=$(hover_status_errors hover-no-errors)
[ "$shown" = "$help" ] || fail "the status error help reads '$shown', expected '$help' alone"

# --- A new maximum temperature, then write all ----------------------------------
note "typing $NEW_MAX_TEMPERATURE as the maximum temperature"
log_start=$(mark "$KESTREL_LOG")
type_into MaxTemp_value "$NEW_MAX_TEMPERATURE"
wait_after "$KESTREL_LOG" "$log_start" '\] text\.tag=maxtemp$' 10
sleep 0.5
[ -z "$(windows_named "$(en_string Error)")" ] || fail "an accepted maximum temperature raised an alert"

note "clicking $(en_string detail_set) (write all)"
sim_start=$(mark "$SIM_LOG")
log_start=$(mark "$KESTREL_LOG")
click_widget detail_set
alert=$(wait_for_window "$(en_string SetOK)" 30) || fail "no \"SetOK\" alert after writing all settings"
wait_after "$KESTREL_LOG" "$log_start" '\] detailset$' 5
shot setok-alert
writes=$(lines_after "$SIM_LOG" "$sim_start" | grep '^RX ff 07 92 ' | cut -d' ' -f5 | tr '\n' ' ')
[ "$writes" = "01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f " ] ||
  fail "write frames for items '$writes', expected 01 to 0f in order"
# Every write carries what the field shows: what was read, and the new temperature.
for item in 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f; do
  set -- $(lines_after "$SIM_LOG" "$sim_start" | grep "^RX ff 07 92 $item ")
  written=$((16#$6 * 256 + 16#$7))
  expected=$(sim_value "$item")
  [ "$item" = 05 ] && expected=$NEW_MAX_TEMPERATURE
  [ "$written" -eq "$expected" ] || fail "item $item written as $written, expected $expected"
done
log_start=$(mark "$KESTREL_LOG")
press_key_in "$alert" Return
wait_after "$KESTREL_LOG" "$log_start" '\] OK$' 10
wait_until_gone "$alert" 10

# --- An out-of-range servo ID -------------------------------------------------
note "typing 300 as the servo ID"
last_read_id=$(sim_value 01)
sim_start=$(mark "$SIM_LOG")
log_start=$(mark "$KESTREL_LOG")
type_into sID_value 300
alert=$(wait_for_window "$(en_string Error)" 10) || fail "no range alert for servo ID 300"
wait_after "$KESTREL_LOG" "$log_start" '\] text\.tag=sid$' 5
# The alert's text (its bounds, 0~253) is not selectable: the screenshot shows it.
shot range-alert
press_key_in "$alert" Return
wait_until_gone "$alert" 10
shown=$(field_text sID_value)
[ "$shown" = "$last_read_id" ] || fail "the ID field shows '$shown' after the refusal, expected the last-read $last_read_id"
[ "$(count_after "$SIM_LOG" "$sim_start" '^RX ')" -eq 0 ] || fail "a refused ID sent a frame"
shot id-restored

# --- Hover help with an over-temperature error --------------------------------
note "reading until the servo reports over-temperature"
status=0
for attempt in $(seq 1 20); do
  sim_start=$(mark "$SIM_LOG")
  log_start=$(mark "$KESTREL_LOG")
  click_widget read
  wait_after "$KESTREL_LOG" "$log_start" 'PresentLoad=' 30
  status=$(sim_value 10 "$sim_start")
  [ $((status & OVER_TEMPERATURE_BIT)) -ne 0 ] && break
  sleep 0.5
done
[ $((status & OVER_TEMPERATURE_BIT)) -ne 0 ] || fail "the servo never reported over-temperature (status $status)"
shown=$(hover_status_errors hover-over-temperature)
printf '%s\n' "$shown" >"$ARTIFACTS/notice-over-temperature.txt"
[ "$(printf '%s\n' "$shown" | head -n 1)" = "$help" ] || fail "the notice view does not start with the help: '$shown'"
printf '%s\n' "$shown" | grep -q -x -F "1. $(en_string StatusErrorMsg2)" ||
  fail "the notice view does not list the over-temperature error: '$shown'"

note "PASS"
