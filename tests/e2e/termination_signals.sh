#!/usr/bin/env bash
# End to end under Xvfb: SIGTERM, SIGINT and SIGHUP sent to the real Kestrel with an
# unsaved snapshot: each saves it without a question, logs what was saved and ends
# with status 0. A SIGTERM while the quit question of a failed save is open ends
# Kestrel too, and the log says why nothing was saved. Checked by the store file,
# Kestrel's log and its exit status.
#   termination_signals.sh BIN_DIR ARTIFACT_DIR
set -eu
BIN_DIR="$1"
ARTIFACTS="$2"
source "$(dirname "$0")/e2e_session.sh"

require_x11_tools
# A script's background programs start with SIGINT ignored, and Kestrel keeps a
# signal ignored that it was started with: start it with the default handling.
KESTREL_START_WITH="env --default-signal=INT,TERM,HUP"
start_session
source "$(dirname "$0")/snapshots_session.sh"

first=yes
for signal in TERM INT HUP; do
  note "an unsaved rename, then SIG$signal"
  [ -n "$first" ] || start_kestrel
  first=
  seed_store "Arm joint"
  open_snapshots_window
  rename_first_snapshot "Renamed before SIG$signal"
  grep -q 'name="Arm joint"' "$STORE_FILE" || fail "the rename was saved before the signal"
  log_start=$(mark "$KESTREL_LOG")
  kill -s "$signal" "$KESTREL_PID"
  ends_with_status_0 10
  grep -q "name=\"Renamed before SIG$signal\"" "$STORE_FILE" || fail "SIG$signal did not save the renamed snapshot"
  lines_after "$KESTREL_LOG" "$log_start" | grep -q "Received SIG$signal: saving unsaved snapshots and quitting" ||
    fail "no log line for SIG$signal"
  lines_after "$KESTREL_LOG" "$log_start" | grep -q "Unsaved snapshots saved: $STORE_FILE holds 1 now" ||
    fail "the log does not say what SIG$signal saved"
done

note "SIGTERM while the quit question of a failed save is open"
start_kestrel
seed_store "Arm joint"
open_snapshots_window
rename_first_snapshot "Cannot be saved"
data_folder=$(dirname "$STORE_FILE")
mv "$data_folder" "$data_folder.moved"
echo "in the way" >"$data_folder"
press_key_in "$MAIN_WINDOW" ctrl+q
error=$(wait_for_window "$(en_string save_failed)" 10) || fail "no save error"
press_key_in "$error" Return
wait_until_gone "$error" 10
wait_for_window "Could not save changes while quitting.*" 10 >/dev/null || fail "no quit question"
shot question-open
log_start=$(mark "$KESTREL_LOG")
kill -s TERM "$KESTREL_PID"
ends_with_status_0 10
lines_after "$KESTREL_LOG" "$log_start" | grep -q "The unsaved snapshots could not be saved and are lost: .*$STORE_FILE" ||
  fail "the log does not say why nothing was saved"
grep -q 'name="Arm joint"' "$data_folder.moved/Kestrel.xml" || fail "the saved store file changed"

note "PASS"
