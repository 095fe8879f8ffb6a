#!/usr/bin/env bash
# End to end under Xvfb: take a setting snapshot of the simulated servo, save it
# with Ctrl+S and quit with Ctrl+Q; start Kestrel again and find the snapshot; change
# a setting on the servo, load the snapshot into the fields and write: the servo gets
# the snapshot's values back; close the main window with an unsaved snapshot that
# cannot be saved: the quit question appears. Checked by the store file, the frames
# kestrel-sim receives, Kestrel's log, the texts of the fields and screenshots.
#   snapshots_save_and_quit.sh BIN_DIR ARTIFACT_DIR WM_DELETE_WINDOW
set -eu
BIN_DIR="$1"
ARTIFACTS="$2"
WM_DELETE_WINDOW="$3"
source "$(dirname "$0")/e2e_session.sh"

require_x11_tools
[ -x "$WM_DELETE_WINDOW" ] || fail "no $WM_DELETE_WINDOW"
start_session

STORE_FILE="$XDG_DATA_HOME/org.kestrel.Kestrel/Kestrel.xml"
SETTING_ITEMS="01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f"

# The Snapshots window (resources/ui/snapshots_window.ui, 640x420 at first) is moved
# to the screen's bottom right, clear of the editor's fields and its Write label.
# Its controls, measured from the window's bottom and sides: the button row 22 from
# the bottom (Take and Load from the left), the name row 50 from the bottom, and the
# first row of the list 42 from the top.
SNAP_X=640
SNAP_Y=520
BUTTON_ROW_FROM_BOTTOM=22
NAME_ROW_FROM_BOTTOM=50
TAKE_X=58
LOAD_X=163
NAME_FIELD_X=300
FIRST_ROW_Y=42

open_snapshots_window() {
  choose_menu_item "$MENU_SERVO_X" 2 "$SERVO_MENU_ITEMS"
  SNAP_WINDOW=$(wait_for_window "$(en_string snapshots)" 10) || fail "Servo > Snapshots... opened no window"
  xdotool windowmove --sync "$SNAP_WINDOW" "$SNAP_X" "$SNAP_Y" 2>/dev/null || xdotool windowmove "$SNAP_WINDOW" "$SNAP_X" "$SNAP_Y"
  sleep 0.3
  SNAP_H=$(window_geometry "$SNAP_WINDOW" HEIGHT)
}
snap_click() { click_at $((SNAP_X + $1)) $((SNAP_Y + $2)); }
take_snapshot() { snap_click "$TAKE_X" $((SNAP_H - BUTTON_ROW_FROM_BOTTOM)); }
select_first_snapshot() { snap_click 100 "$FIRST_ROW_Y"; }
load_into_fields() { snap_click "$LOAD_X" $((SNAP_H - BUTTON_ROW_FROM_BOTTOM)); }
# The name of the selected snapshot, copied from the name field as a user would.
selected_name() {
  snap_click "$NAME_FIELD_X" $((SNAP_H - NAME_ROW_FROM_BOTTOM))
  xdotool key ctrl+a ctrl+c
  sleep 0.2
  clipboard
}

# wait_for_exit SECONDS: waits until Kestrel's process has ended.
wait_for_exit() {
  local i
  for i in $(seq 1 $(($1 * 10))); do
    kill -0 "$KESTREL_PID" 2>/dev/null || { wait "$KESTREL_PID" 2>/dev/null || true; return 0; }
    sleep 0.1
  done
  fail "Kestrel is still running $1 s later"
}

# write_all_and_confirm: clicks Write and closes the "SetOK" alert.
write_all_and_confirm() {
  local alert
  click_widget detail_set
  alert=$(wait_for_window "$(en_string SetOK)" 30) || fail "no \"SetOK\" alert after writing all settings"
  shot "$1"
  press_key_in "$alert" Return
  wait_until_gone "$alert" 10
}

# --- First run: take a snapshot, save, quit -----------------------------------
note "connecting, then Servo > Snapshots... and Take Snapshot"
connect_through_port_dialog
declare -A SNAPSHOT
for item in $SETTING_ITEMS; do SNAPSHOT[$item]=$(sim_value "$item"); done
open_snapshots_window
shot snapshots-empty
take_snapshot
sleep 0.5
shot snapshot-taken
# Opening the window made the store: an empty store file, and no snapshot in it yet.
[ -f "$STORE_FILE" ] || fail "the Snapshots window made no store file at $STORE_FILE"
! grep -q '<snapshot' "$STORE_FILE" || fail "the snapshot was written before Save"
[ "$(xdotool getwindowname "$MAIN_WINDOW")" = "Kestrel*" ] ||
  fail "the title does not mark the unsaved snapshot: '$(xdotool getwindowname "$MAIN_WINDOW")'"

note "File > Save with Ctrl+S"
press_key_in "$SNAP_WINDOW" ctrl+s
for i in $(seq 1 50); do grep -q '<snapshot' "$STORE_FILE" && break; sleep 0.1; done
grep -q '<snapshot' "$STORE_FILE" || fail "Ctrl+S wrote no snapshot to $STORE_FILE"
cp "$STORE_FILE" "$ARTIFACTS/store-after-save.xml"
name=$(sed -n 's/.*<snapshot name="\([^"]*\)".*/\1/p' "$STORE_FILE")
[ -n "$name" ] || fail "the store file holds no snapshot"
grep -q "servoId=\"${SNAPSHOT[01]}\"" "$STORE_FILE" || fail "the snapshot's servo ID is not ${SNAPSHOT[01]}"
sleep 0.3
[ "$(xdotool getwindowname "$MAIN_WINDOW")" = "Kestrel" ] || fail "the title still marks unsaved changes after Save"

note "Kestrel > Quit with Ctrl+Q"
press_key_in "$MAIN_WINDOW" ctrl+q
wait_for_exit 10
[ -z "$(windows_named "Could not save changes.*")" ] || fail "quitting after a save asked the quit question"

# --- Second run: the snapshot is there ----------------------------------------
note "starting Kestrel again"
start_kestrel
connect_through_port_dialog
open_snapshots_window
select_first_snapshot
shown=$(selected_name)
shot snapshot-after-restart
[ "$shown" = "$name" ] || fail "after a restart the first snapshot is '$shown', expected '$name'"

# --- Change a setting on the servo, load the snapshot, write --------------------
changed=$(( SNAPSHOT[05] == 50 ? 60 : 50 ))
note "writing $changed as the maximum temperature (the snapshot holds ${SNAPSHOT[05]})"
focus_window "$MAIN_WINDOW"
type_into MaxTemp_value "$changed"
write_all_and_confirm setok-changed
log_start=$(mark "$KESTREL_LOG")
click_widget read
wait_after "$KESTREL_LOG" "$log_start" 'PresentLoad=' 30
[ "$(sim_value 05)" -eq "$changed" ] || fail "the servo's maximum temperature is $(sim_value 05), expected $changed"

note "Load into Fields, then Write"
sim_start=$(mark "$SIM_LOG")
focus_window "$SNAP_WINDOW"
select_first_snapshot
load_into_fields
sleep 0.5
shot snapshot-loaded
[ "$(count_after "$SIM_LOG" "$sim_start" '^RX ')" -eq 0 ] || fail "loading the snapshot sent a frame before Write"
focus_window "$MAIN_WINDOW"
shown=$(field_text MaxTemp_value)
[ "$shown" = "${SNAPSHOT[05]}" ] || fail "the maximum temperature field shows '$shown' after loading, expected ${SNAPSHOT[05]}"
write_all_and_confirm setok-snapshot
writes=$(lines_after "$SIM_LOG" "$sim_start" | grep '^RX ff 07 92 ' | cut -d' ' -f5 | tr '\n' ' ')
[ "$writes" = "$SETTING_ITEMS " ] || fail "write frames for items '$writes', expected 01 to 0f in order"
for item in $SETTING_ITEMS; do
  set -- $(lines_after "$SIM_LOG" "$sim_start" | grep "^RX ff 07 92 $item ")
  written=$((16#$6 * 256 + 16#$7))
  [ "$written" -eq "${SNAPSHOT[$item]}" ] || fail "item $item written as $written, the snapshot holds ${SNAPSHOT[$item]}"
done

# --- Close the window with an unsaved snapshot that cannot be saved ------------------
note "taking a second snapshot, then closing the main window while the store cannot be written"
focus_window "$SNAP_WINDOW"
take_snapshot
sleep 0.5
data_folder=$(dirname "$STORE_FILE")
mv "$data_folder" "$data_folder.moved"
echo "in the way" >"$data_folder"

log_start=$(mark "$KESTREL_LOG")
"$WM_DELETE_WINDOW" "$MAIN_WINDOW"
error=$(wait_for_window "$(en_string save_failed)" 10) || fail "closing with an unsaved snapshot presented no save error"
shot close-save-error
press_key_in "$error" Return
wait_until_gone "$error" 10
question=$(wait_for_window "Could not save changes while quitting.*" 10) || fail "closing with an unsaved snapshot asked no quit question"
shot close-quit-question
note "Cancel: Kestrel stays"
press_key_in "$question" Escape
wait_until_gone "$question" 10
sleep 1
kill -0 "$KESTREL_PID" 2>/dev/null || fail "Kestrel ended although the quit question was cancelled"

note "closing again and choosing Quit anyway"
"$WM_DELETE_WINDOW" "$MAIN_WINDOW"
error=$(wait_for_window "$(en_string save_failed)" 10) || fail "the second close presented no save error"
press_key_in "$error" Return
question=$(wait_for_window "Could not save changes while quitting.*" 10) || fail "the second close asked no quit question"
press_key_in "$question" Return
wait_for_exit 10
wait_after "$KESTREL_LOG" "$log_start" '\] OK$' 5
cmp -s "$data_folder.moved/Kestrel.xml" "$ARTIFACTS/store-after-save.xml" || fail "the saved store file changed"

note "PASS"
