#!/usr/bin/env bash
# End to end under Xvfb: take a setting snapshot of the simulated servo, save it
# with Ctrl+S and quit with Ctrl+Q; start Kestrel again and find the snapshot there.
# Checked by the store file, the title, Kestrel's log and screenshots. Loading a
# snapshot and writing it back is snapshots_load_and_write.sh; the close with a store
# that cannot be written is snapshots_close_unsaved.sh.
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
[ "$(xdotool getwindowname "$SNAP_WINDOW")" = "$(en_string snapshots)*" ] ||
  fail "the Snapshots window's title does not mark the unsaved snapshot: '$(xdotool getwindowname "$SNAP_WINDOW")'"

note "File > Save with Ctrl+S"
press_key_in "$SNAP_WINDOW" ctrl+s
for i in $(seq 1 50); do grep -q '<snapshot' "$STORE_FILE" && break; sleep 0.1; done
grep -q '<snapshot' "$STORE_FILE" || fail "Ctrl+S wrote no snapshot to $STORE_FILE"
cp "$STORE_FILE" "$ARTIFACTS/store-after-save.xml"
name=$(sed -n 's/.*<snapshot name="\([^"]*\)".*/\1/p' "$STORE_FILE")
[ -n "$name" ] || fail "the store file holds no snapshot"
grep -q "servoId=\"${SNAPSHOT[01]}\"" "$STORE_FILE" || fail "the snapshot's servo ID is not ${SNAPSHOT[01]}"
for item in $SETTING_ITEMS; do
  grep -q "<setting item=\"$((16#$item))\" value=\"${SNAPSHOT[$item]}\"/>" "$STORE_FILE" ||
    fail "the store file does not hold item $((16#$item)) as ${SNAPSHOT[$item]}"
done
sleep 0.3
[ "$(xdotool getwindowname "$MAIN_WINDOW")" = "Kestrel" ] || fail "the title still marks unsaved changes after Save"
[ "$(xdotool getwindowname "$SNAP_WINDOW")" = "$(en_string snapshots)" ] ||
  fail "the Snapshots window's title still marks unsaved changes after Save"

note "Kestrel > Quit with Ctrl+Q"
press_key_in "$MAIN_WINDOW" ctrl+q
# A quit question would come at once; once Kestrel has ended, none could be seen.
! wait_for_window "Could not save changes.*" 1 >/dev/null 2>&1 || fail "quitting after a save asked the quit question"
ends_with_status_0 10

# --- Second run: the snapshot is there, with no servo connected -------------------
note "starting Kestrel again"
start_kestrel
open_snapshots_window
select_first_snapshot
shown=$(selected_name)
shot snapshot-after-restart
[ "$shown" = "$name" ] || fail "after a restart the first snapshot is '$shown', expected '$name'"
note "PASS"
