#!/usr/bin/env bash
# End to end under Xvfb against kestrel-sim --wire-time: the live monitor polls at
# 10 Hz while the dial is driven, and sends no poll during the drag; the samples
# exported as CSV match what the simulator answered.
#   live_monitor.sh BIN_DIR ARTIFACT_DIR
set -eu
BIN_DIR="$1"
ARTIFACTS="$2"
source "$(dirname "$0")/e2e_session.sh"
source "$(dirname "$0")/monitor_session.sh"

require_x11_tools
start_session --wire-time

note "connecting"
connect_through_port_dialog

# The packet log stays open beside the monitor, taking in every poll.
PACKET_LOG=$(show_window 'Packet Log' ctrl+l)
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
  # the first set-position frame is the press; the drag begins with the second
  seen = 0; polls = 0
  for (i = 1; i <= NR; i++) { if (lines[i] ~ /^RX ff 06 96 /) seen++; else if (seen >= 2 && i < last && lines[i] == "RX ff 05 91 10 fe") polls++ }
  print polls }')
[ "$during" -eq 0 ] || fail "$during polls went out while the dial was dragged"
target=$(lines_after "$SIM_LOG" "$drag_mark" | sed -n 's/^RX ff 06 96 \(..\) \(..\) fe$/\1\2/p' | tail -n 1)
target=$((16#$target))
# The monitor's polls follow the servo until it stands at the target; two more
# samples after that make sure the last one exported was taken there.
wait_for_servo_at "$target" "$drag_mark" 10
sleep 0.3
xdotool windowmove "$MONITOR" 0 0
sleep 0.6
screenshot "$ARTIFACTS/live-monitor.png" "$MONITOR"

note "exporting the samples"
press_key_in "$MONITOR" ctrl+e
answer_file_dialog "$ARTIFACTS/samples.csv"
wait_for_saved "$ARTIFACTS/samples.csv"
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
# Polls go on while the samples are written out, so the simulator's latest voltage may
# be newer than the last sample: every voltage exported must be one it reported.
voltages=$(grep -E '^TX ff 07 91 12 ' "$SIM_LOG" | while read -r _ _ _ _ _ high low _; do echo $((16#$high * 256 + 16#$low)); done | sort -u)
tail -n +2 "$ARTIFACTS/samples.csv" | cut -d, -f5 | sort -u | while read -r voltage; do
  echo "$voltages" | grep -q -x "$voltage" || fail "the CSV holds voltage $voltage, which the simulator never reported"
done
note "$rows samples exported, the last at position $last"
note "PASS"
