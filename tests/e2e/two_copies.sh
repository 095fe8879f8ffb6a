#!/usr/bin/env bash
# End to end under Xvfb: two Kestrels at once on one store, each on a board of its
# own (two simulators). Both read the store, each takes a snapshot of its servo, the
# first saves and then the second: the store holds both snapshots, the second shows
# both, and its log says what it merged. Checked by the store file, the logs and
# screenshots.
#   two_copies.sh BIN_DIR ARTIFACT_DIR
set -eu
BIN_DIR="$1"
ARTIFACTS="$2"
source "$(dirname "$0")/e2e_session.sh"

require_x11_tools
start_session
source "$(dirname "$0")/snapshots_session.sh"

snapshot_count() { grep -c '<snapshot ' "$STORE_FILE" || true; }

# --- The first Kestrel: its board, its Snapshots window, a snapshot -----------------
note "first Kestrel: connect, open Snapshots, take a snapshot"
connect_through_port_dialog
open_snapshots_window
take_snapshot
sleep 0.5
FIRST_PID=$KESTREL_PID FIRST_WINDOW=$MAIN_WINDOW FIRST_SNAP=$SNAP_WINDOW FIRST_LOG=$KESTREL_LOG
[ "$(snapshot_count)" = 0 ] || fail "the first snapshot was saved before Save"

# --- The second Kestrel on a second board -------------------------------------------
note "second Kestrel on a second simulated board: connect, open Snapshots, take a snapshot"
mkdir -p "$SESSION_DIR/ports2"
SIM_LOG="$ARTIFACTS/kestrel-sim-2.log"
"$BIN_DIR/kestrel-sim" --link "$SESSION_DIR/ports2/usb-kestrel-sim-2" 2>"$SIM_LOG" &
EXTRA_PIDS="$! $FIRST_PID"
wait_for_log "$SIM_LOG" '^LINK ' 20 || fail "the second kestrel-sim did not start"
KESTREL_LOG="$ARTIFACTS/kestrel-second.log"
"$BIN_DIR/kestrel" --port-dir "$SESSION_DIR/ports2" --lang en >>"$ARTIFACTS/kestrel.stdout" 2>"$KESTREL_LOG" &
KESTREL_PID=$!
wait_for_log "$KESTREL_LOG" 'Find Serial port usb-kestrel-sim-2' 30 || fail "the second Kestrel did not find its port"
MAIN_WINDOW=$(kestrel_window "$FIRST_WINDOW") || fail "the second Kestrel's window did not appear"
focus_window "$MAIN_WINDOW"
connect_through_port_dialog
open_snapshots_window "$FIRST_SNAP"
take_snapshot
sleep 0.5
shot two-copies-before-saving

# --- Save in the first, then in the second ------------------------------------------
note "Ctrl+S in the first Kestrel, then in the second"
press_key_in "$FIRST_SNAP" ctrl+s
for i in $(seq 1 50); do [ "$(snapshot_count)" = 1 ] && break; sleep 0.1; done
[ "$(snapshot_count)" = 1 ] || fail "the first Kestrel's Save wrote $(snapshot_count) snapshots"
first_name=$(sed -n 's/.*<snapshot name="\([^"]*\)".*/\1/p' "$STORE_FILE")
log_start=$(mark "$KESTREL_LOG")
press_key_in "$SNAP_WINDOW" ctrl+s
for i in $(seq 1 50); do [ "$(snapshot_count)" = 2 ] && break; sleep 0.1; done
cp "$STORE_FILE" "$ARTIFACTS/store-after-both-saves.xml"
[ "$(snapshot_count)" = 2 ] || fail "after both saves the store holds $(snapshot_count) snapshots, not 2"
grep -q "<snapshot name=\"$first_name\"" "$STORE_FILE" || fail "the first Kestrel's snapshot was lost"
wait_after "$KESTREL_LOG" "$log_start" 'The store was saved by another Kestrel since this one read it: 1 of its snapshots added' 5
sleep 0.3
shot two-copies-after-saving

note "both quit with Ctrl+Q; the store keeps both snapshots"
press_key_in "$SNAP_WINDOW" ctrl+q
press_key_in "$FIRST_SNAP" ctrl+q
ends_with_status_0 10
KESTREL_PID=$FIRST_PID
ends_with_status_0 10
[ "$(snapshot_count)" = 2 ] || fail "after quitting the store holds $(snapshot_count) snapshots"
note "PASS"
