#!/usr/bin/env bash
# End to end under Xvfb: with a saved snapshot in the store, take another and close
# the main window while the store cannot be written: the save error and then the quit
# question appear; Cancel keeps Kestrel running, Quit anyway ends it and leaves the
# saved store file as it was. Checked by the windows shown, Kestrel's log, the store
# file and screenshots.
#   snapshots_close_unsaved.sh BIN_DIR ARTIFACT_DIR WM_DELETE_WINDOW
set -eu
BIN_DIR="$1"
ARTIFACTS="$2"
WM_DELETE_WINDOW="$3"
source "$(dirname "$0")/e2e_session.sh"

require_x11_tools
[ -x "$WM_DELETE_WINDOW" ] || fail "no $WM_DELETE_WINDOW"
start_session
source "$(dirname "$0")/snapshots_session.sh"

note "connecting, then a snapshot saved with Ctrl+S"
connect_through_port_dialog
open_snapshots_window
take_snapshot
sleep 0.5
press_key_in "$SNAP_WINDOW" ctrl+s
for i in $(seq 1 50); do grep -q '<snapshot' "$STORE_FILE" && break; sleep 0.1; done
grep -q '<snapshot' "$STORE_FILE" || fail "Ctrl+S wrote no snapshot to $STORE_FILE"
cp "$STORE_FILE" "$ARTIFACTS/store-after-save.xml"
sleep 0.3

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
ends_with_status_0 10
wait_after "$KESTREL_LOG" "$log_start" '\] OK$' 5
cmp -s "$data_folder.moved/Kestrel.xml" "$ARTIFACTS/store-after-save.xml" || fail "the saved store file changed"

note "PASS"
