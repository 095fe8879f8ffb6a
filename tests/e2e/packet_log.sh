#!/usr/bin/env bash
# End to end under Xvfb against kestrel-sim --wire-time: the position is read after
# a connection's read chain and the knob put where the servo stands; the packet log
# lists the connection's frames in order with their words, and saves them as text.
#   packet_log.sh BIN_DIR ARTIFACT_DIR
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
shot connected-knob-at-servo

note "View > Packet Log (Ctrl+L)"
PACKET_LOG=$(show_window 'Packet Log' ctrl+l)
screenshot "$ARTIFACTS/packet-log.png" "$PACKET_LOG"
press_key_in "$PACKET_LOG" ctrl+shift+t
answer_file_dialog "$ARTIFACTS/packet-log.txt"
wait_for_saved "$ARTIFACTS/packet-log.txt"
# Detection, then each read with its reply, in order, then the position.
expected="port opened: usb-kestrel-sim
detect servos
detection: 1 servo"
for item in $(seq 1 20); do
  expected="$expected
read item $item
reply item $item ="
done
expected="$expected
read position
position $standing"
listed=$(sed -E 's/^ *[0-9]+ ms  (TX|RX|--)  [a-z]+ +([0-9a-f ]*)  //' "$ARTIFACTS/packet-log.txt" |
         sed -E 's/^(read item [0-9]+) .*/\1/; s/^(reply item [0-9]+ =).*/\1/' | head -n 45)
[ "$listed" = "$expected" ] || { diff <(echo "$expected") <(echo "$listed") >&2; fail "the packet log does not list the connection in order"; }
grep -q 'TX  command  ff 05 91 05 fe  read item 5 Max temperature' "$ARTIFACTS/packet-log.txt" ||
  fail "a read is not listed with its bytes and words"
note "PASS"
