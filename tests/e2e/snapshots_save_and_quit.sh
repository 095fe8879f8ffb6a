#!/usr/bin/env bash
# End to end under Xvfb: take a setting snapshot of the simulated servo, save it
# with Ctrl+S and quit with Ctrl+Q; start Kestrel again and find the snapshot; change
# a setting on the servo, load the snapshot into the fields and write: the servo gets
# the snapshot's values back. Checked by the store file, the frames
# kestrel-sim receives, Kestrel's log, the texts of the fields and screenshots. The
# close with a store that cannot be written is snapshots_close_unsaved.sh.
#   snapshots_save_and_quit.sh BIN_DIR ARTIFACT_DIR WM_DELETE_WINDOW
set -eu
BIN_DIR="$1"
ARTIFACTS="$2"
WM_DELETE_WINDOW="$3"
source "$(dirname "$0")/e2e_session.sh"

require_x11_tools
[ -x "$WM_DELETE_WINDOW" ] || fail "no $WM_DELETE_WINDOW"
start_session

source "$(dirname "$0")/snapshots_session.sh"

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

note "PASS"
