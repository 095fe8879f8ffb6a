#!/usr/bin/env bash
# End to end under Xvfb: take a setting snapshot of the simulated servo, change a
# setting on the servo, load the snapshot into the fields and write: the servo gets
# the snapshot's values back, and nothing is sent before Write. Checked by the frames
# kestrel-sim receives, Kestrel's log, the texts of the fields and screenshots.
#   snapshots_load_and_write.sh BIN_DIR ARTIFACT_DIR
set -eu
BIN_DIR="$1"
ARTIFACTS="$2"
source "$(dirname "$0")/e2e_session.sh"

require_x11_tools
start_session

source "$(dirname "$0")/snapshots_session.sh"

note "connecting, then Servo > Snapshots... and Take Snapshot"
connect_through_port_dialog
declare -A SNAPSHOT
for item in $SETTING_ITEMS; do SNAPSHOT[$item]=$(sim_value "$item"); done
open_snapshots_window
take_snapshot
sleep 0.5
shot snapshot-taken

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
