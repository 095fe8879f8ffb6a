#!/usr/bin/env bash
# End to end under Xvfb against kestrel-sim --wire-time: the position read after a
# connection's read chain puts the knob where the servo stands; the live monitor
# polls at 10 Hz while the dial is driven (and sends no poll during the drag); the
# packet log lists the connection's frames in order with their words; the samples
# exported as CSV match what the simulator answered.
#   monitor_and_packet_log.sh BIN_DIR ARTIFACT_DIR
set -eu
BIN_DIR="$1"
ARTIFACTS="$2"
source "$(dirname "$0")/e2e_session.sh"

require_x11_tools
start_session --wire-time

dial_point() {
  local cx cy
  read -r cx cy < <(widget_centre dialFace)
  awk -v cx="$cx" -v cy="$cy" -v a="$1" -v r="$2" \
    'BEGIN { t = a * atan2(0, -1) / 180; printf "%d %d\n", cx + r * cos(t), cy - r * sin(t) }'
}

# show_window TITLE KEY: opens a window with its shortcut in the main window and
# moves it over the editor's left side (there is no window manager to place it).
show_window() {
  local id
  press_key_in "$MAIN_WINDOW" "$2"
  id=$(wait_for_window "$1" 10) || fail "$2 did not open the $1 window"
  xdotool windowmove --sync "$id" 0 0 2>/dev/null || xdotool windowmove "$id" 0 0
  sleep 0.5
  echo "$id"
}

# --- The position read after the connection's chain -----------------------------
note "connecting"
connect_through_port_dialog
wait_after "$SIM_LOG" 0 '^RX ff 04 97 fe$' 10
chain_end=$(grep -n -x 'RX ff 05 91 14 fe' "$SIM_LOG" | head -n 1 | cut -d: -f1)
position_read=$(grep -n -x 'RX ff 04 97 fe' "$SIM_LOG" | head -n 1 | cut -d: -f1)
[ "$position_read" -gt "$chain_end" ] || fail "the position was read before the chain's item 20"
wait_after "$KESTREL_LOG" 0 '\] str=[0-9]+,angle=' 10
standing=$(sim_position)
[ "$(field_text angle)" = "$standing" ] || fail "the position field does not show the servo's position $standing"
shot connected-knob-at-servo

# --- The packet log --------------------------------------------------------------
note "View > Packet Log (Ctrl+L)"
PACKET_LOG=$(show_window 'Packet Log' ctrl+l)
screenshot "$ARTIFACTS/packet-log.png" "$PACKET_LOG"
press_key_in "$PACKET_LOG" ctrl+shift+t
answer_file_dialog "$ARTIFACTS/packet-log.txt"
[ -s "$ARTIFACTS/packet-log.txt" ] || fail "the packet log was not saved"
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

# --- The live monitor at 10 Hz -------------------------------------------------
note "View > Live Monitor (Ctrl+M), 10 polls a second"
MONITOR=$(show_window 'Live Monitor' ctrl+m)
timeout 5 xdotool windowfocus --sync "$MONITOR" 2>/dev/null || true
xdotool key Tab ctrl+a
xdotool type --delay 40 10
xdotool key shift+Tab space
sim_start=$(mark "$SIM_LOG")
sleep 3
polls=$(count_after "$SIM_LOG" "$sim_start" '^RX ff 05 91 10 fe$')
[ "$polls" -ge 20 ] || fail "$polls polls in 3 s at 10 polls a second"
note "$polls polls in 3 s"
# Put both windows aside so the dial can be reached.
xdotool windowmove "$MONITOR" 1030 0
xdotool windowmove "$PACKET_LOG" 1030 400
sleep 0.5

note "dragging the dial while polling"
read -r x y < <(dial_point 30 70)
drag_mark=$(mark "$SIM_LOG")
xdotool mousemove --sync "$x" "$y" mousedown 1
for angle in 40 50 60 70 80 90 100 110 120 130 140 150; do
  read -r x y < <(dial_point "$angle" 70)
  xdotool mousemove --sync "$x" "$y"
  sleep 0.1
done
xdotool mouseup 1
sleep 0.3
during=$(lines_after "$SIM_LOG" "$drag_mark" | awk '/^RX ff 06 96 /{n++; last=NR} {lines[NR]=$0} END {
  first=0; for (i = 1; i <= NR; i++) if (lines[i] ~ /^RX ff 06 96 /) { if (!first) first = i; }
  # the first set-position frame is the press; the drag begins with the second
  seen = 0; polls = 0
  for (i = 1; i <= NR; i++) { if (lines[i] ~ /^RX ff 06 96 /) seen++; else if (seen >= 2 && i < last && lines[i] == "RX ff 05 91 10 fe") polls++ }
  print polls }')
[ "$during" -eq 0 ] || fail "$during polls went out while the dial was dragged"
target=$(lines_after "$SIM_LOG" "$drag_mark" | sed -n 's/^RX ff 06 96 \(..\) \(..\) fe$/\1\2/p' | tail -n 1)
target=$((16#$target))
sleep 3
followed=$(sim_position "$drag_mark")
[ "$followed" = "$target" ] || fail "the servo stands at $followed after the drag to $target"
xdotool windowmove "$MONITOR" 0 0
sleep 0.6
screenshot "$ARTIFACTS/live-monitor.png" "$MONITOR"

# --- Export the samples and check them against the simulator's answers ------------
press_key_in "$MONITOR" ctrl+e
answer_file_dialog "$ARTIFACTS/samples.csv"
[ "$(head -n 1 "$ARTIFACTS/samples.csv")" = "time_s,position,load,temperature,voltage,error,detail" ] ||
  fail "the CSV has no header"
rows=$(($(wc -l <"$ARTIFACTS/samples.csv") - 1))
[ "$rows" -ge 40 ] || fail "only $rows samples exported"
answered=$(grep -E '^TX ff 06 97 ' "$SIM_LOG" | while read -r _ _ _ _ high low _; do echo $((16#$high * 256 + 16#$low)); done | sort -u)
tail -n +2 "$ARTIFACTS/samples.csv" | cut -d, -f2 | sort -u | while read -r position; do
  echo "$answered" | grep -q -x "$position" || fail "the CSV holds position $position, which the simulator never reported"
done
last=$(tail -n 1 "$ARTIFACTS/samples.csv" | cut -d, -f2)
[ "$last" = "$target" ] || fail "the last sample's position is $last, the servo stands at $target"
voltage=$(tail -n 1 "$ARTIFACTS/samples.csv" | cut -d, -f5)
[ "$voltage" = "$(sim_value 12)" ] || fail "the sample's voltage $voltage is not the simulator's $(sim_value 12)"
note "$rows samples exported, the last at position $last"

# --- A fresh Kestrel finds the dial where the servo was left ----------------------
note "restarting Kestrel: the servo still stands at $target"
kill "$KESTREL_PID"
wait "$KESTREL_PID" 2>/dev/null || true
sim_mark=$(mark "$SIM_LOG")
start_kestrel
connect_through_port_dialog
wait_after "$SIM_LOG" "$sim_mark" '^RX ff 04 97 fe$' 10
wait_after "$KESTREL_LOG" 0 '\] str=[0-9]+,angle=' 10
[ "$(field_text angle)" = "$target" ] || fail "after a new connection the position field shows $(field_text angle), the servo stands at $target"
shot reconnected-knob-at-servo
