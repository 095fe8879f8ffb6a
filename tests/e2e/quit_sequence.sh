#!/usr/bin/env bash
# End to end under Xvfb: the ways out of Kestrel. With a save that fails, Ctrl+Q asks
# once; Cancel keeps Kestrel and its Snapshots window; Quit anyway ends it without a
# second question. A snapshot name that cannot be applied stops Ctrl+Q and the close
# of the main window, with the Snapshots window brought in front and an alert that
# says why; Escape drops the name and the quit goes through. With --simulate, Quit
# stops the simulator and removes its port folder. Checked by the windows shown,
# their stacking, Kestrel's log, its exit status and screenshots.
#   quit_sequence.sh BIN_DIR ARTIFACT_DIR WM_DELETE_WINDOW
set -eu
BIN_DIR="$1"
ARTIFACTS="$2"
WM_DELETE_WINDOW="$3"
source "$(dirname "$0")/e2e_session.sh"

require_x11_tools
[ -x "$WM_DELETE_WINDOW" ] || fail "no $WM_DELETE_WINDOW"
start_session
source "$(dirname "$0")/snapshots_session.sh"

# answer_save_error_then_question KEY: closes the save error and answers the quit
# question with KEY (Return: Quit anyway, Escape: Cancel).
answer_save_error_then_question() {
  local error question
  error=$(wait_for_window "$(en_string save_failed)" 10) || fail "no save error"
  press_key_in "$error" Return
  wait_until_gone "$error" 10
  question=$(wait_for_window "Could not save changes while quitting.*" 10) || fail "no quit question"
  shot "question-$1"
  press_key_in "$question" "$1"
  wait_until_gone "$question" 10
}

# --- Ctrl+Q while the store cannot be written --------------------------------------
seed_store "Arm joint"
open_snapshots_window
rename_first_snapshot "Elbow"
data_folder=$(dirname "$STORE_FILE")
mv "$data_folder" "$data_folder.moved"
echo "in the way" >"$data_folder"

note "Ctrl+Q, then Cancel: Kestrel and its windows stay"
press_key_in "$MAIN_WINDOW" ctrl+q
answer_save_error_then_question Escape
sleep 1.5
[ -z "$(windows_named "$(en_string save_failed)|Could not save changes.*")" ] || fail "Cancel was followed by a second question"
kill -0 "$KESTREL_PID" 2>/dev/null || fail "Kestrel ended although the quit was cancelled"
[ "$(windows_named "$(en_string snapshots)[*]?")" = "$SNAP_WINDOW" ] || fail "the Snapshots window went with the cancelled quit"
shot cancelled

note "Ctrl+Q, then Quit anyway: Kestrel ends without asking again"
press_key_in "$MAIN_WINDOW" ctrl+q
answer_save_error_then_question Return
ends_with_status_0 10
rm -f "$data_folder"
mv "$data_folder.moved" "$data_folder"
grep -q 'name="Arm joint"' "$STORE_FILE" || fail "the saved store file changed"

# --- A name that cannot be applied --------------------------------------------------
note "emptying a snapshot's name, then Ctrl+Q and closing the main window"
start_kestrel
open_snapshots_window
type_first_snapshot_name ""
focus_window "$MAIN_WINDOW"
stacked_above "$MAIN_WINDOW" "$SNAP_WINDOW" || fail "the main window is not in front of the Snapshots window"
log_start=$(mark "$KESTREL_LOG")
press_key_in "$MAIN_WINDOW" ctrl+q
alert=$(wait_for_window "$(en_string quit_stopped)" 10) || fail "Ctrl+Q with an empty name said nothing"
shot quit-stopped-by-name
stacked_above "$SNAP_WINDOW" "$MAIN_WINDOW" || fail "the Snapshots window was not brought in front"
press_key_in "$alert" Return
wait_until_gone "$alert" 10
[ "$(xdotool getwindowfocus)" = "$SNAP_WINDOW" ] || fail "the keyboard is not back in the Snapshots window"
wait_after "$KESTREL_LOG" "$log_start" 'AppDelegate:applicationShouldTerminate: unable to commit editing to terminate' 5
kill -0 "$KESTREL_PID" 2>/dev/null || fail "Kestrel ended with a name that cannot be applied"

focus_window "$MAIN_WINDOW"
"$WM_DELETE_WINDOW" "$MAIN_WINDOW"
alert=$(wait_for_window "$(en_string quit_stopped)" 10) || fail "closing the main window with an empty name said nothing"
stacked_above "$SNAP_WINDOW" "$MAIN_WINDOW" || fail "closing did not bring the Snapshots window in front"
press_key_in "$alert" Return
wait_until_gone "$alert" 10

note "Escape in the name field drops the typed name; then Ctrl+Q quits"
press_key_in "$SNAP_WINDOW" Escape
sleep 0.3
shown=$(selected_name)
[ "$shown" = "Arm joint" ] || fail "after Escape the name field shows '$shown'"
press_key_in "$MAIN_WINDOW" ctrl+q
ends_with_status_0 10

# --- The clean-up on the way out: the simulator --------------------------------------
note "kestrel --simulate, then Ctrl+Q: the simulator stops and its port folder goes"
sim_out="$ARTIFACTS/kestrel-simulate.log"
"$BIN_DIR/kestrel" --simulate --lang en >>"$ARTIFACTS/kestrel.stdout" 2>"$sim_out" &
KESTREL_PID=$!
MAIN_WINDOW=$(kestrel_window) || fail "Kestrel --simulate showed no window"
wait_for_log "$sim_out" 'Find Serial port usb-kestrel-sim' 30 || fail "Kestrel did not find the simulated port"
sim_folder=$(sed -n 's/^kestrel: simulated servo on \([^ ]*\) .*/\1/p' "$sim_out")
[ -d "$sim_folder" ] || fail "no simulator port folder named in $sim_out"
press_key_in "$MAIN_WINDOW" ctrl+q
ends_with_status_0 10
[ ! -e "$sim_folder" ] || fail "the simulator's port folder $sim_folder is left after Quit"
! pgrep -f -- "--link $sim_folder/" >/dev/null || fail "the simulator is still running after Quit"

note "PASS"
