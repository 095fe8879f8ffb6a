#!/usr/bin/env bash
# End to end under Xvfb against kestrel-sim --wire-time: the servo is sent to a new
# position through the position field; a fresh Kestrel, connected again, shows the
# knob and the field where the servo was left, not where its last run left the dial.
#   reconnect_position.sh BIN_DIR ARTIFACT_DIR
set -eu
BIN_DIR="$1"
ARTIFACTS="$2"
source "$(dirname "$0")/e2e_session.sh"
source "$(dirname "$0")/monitor_session.sh"

require_x11_tools
start_session --wire-time

note "connecting"
connect_through_port_dialog
check_position_read_after_chain
standing=$(sim_position)
target=$(( standing > 700 ? standing - 300 : standing + 300 ))

note "sending the servo from $standing to $target through the position field"
sim_mark=$(mark "$SIM_LOG")
type_into angle "$target"
wait_after "$SIM_LOG" "$sim_mark" "^RX ff 06 96 $(printf '%02x %02x' $((target / 256)) $((target % 256))) fe$" 10
# The capture label reads the position back until the servo has arrived.
for attempt in $(seq 1 20); do
  click_widget capture
  sleep 0.3
  [ "$(sim_position "$sim_mark" 2>/dev/null)" = "$target" ] && break
done
[ "$(sim_position "$sim_mark")" = "$target" ] || fail "the servo did not arrive at $target"
shot moved

note "restarting Kestrel: the servo still stands at $target"
kill "$KESTREL_PID"
wait "$KESTREL_PID" 2>/dev/null || true
sim_mark=$(mark "$SIM_LOG")
start_kestrel
connect_through_port_dialog
check_position_read_after_chain "$sim_mark"
[ "$(sim_position "$sim_mark")" = "$target" ] || fail "after a new connection the servo reports $(sim_position "$sim_mark"), not $target"
shot reconnected-knob-at-servo
note "PASS"
