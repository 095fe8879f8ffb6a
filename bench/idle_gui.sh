#!/usr/bin/env bash
# Wake-ups of the real program sitting idle while connected (see gui_session.sh),
# left alone with the pointer parked: first with the main window only, then with
# the live monitor open (polling off), then with the packet log open beside it. For
# each it reads the scheduler's figures of every thread from /proc over SECONDS and
# prints the wake-ups a second and the share of a core by thread and for the whole
# process (goal: at most 1 wake-up a second), and the resident memory connected and
# idle (bench/startup_gui.sh sets it beside a plain window's). Then, for comparison, what a loop that
# only wakes every 10 ms costs on this machine (kestrel-wake-floor-bench).
#   bench/idle_gui.sh [SECONDS] (default 60, for each of the three)
set -u
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SECONDS_IDLE=${1:-60}
source "$ROOT/bench/gui_session.sh"

measure_for "$SECONDS_IDLE" "Idle, connected" process=1
echo "  resident memory, connected and idle: $(awk '{ printf "%.1f MiB", $1 / 1024 }' <<<"$(resident_kib)")"
open_window 'Live Monitor' ctrl+m >/dev/null
xdotool mousemove 1270 950
sleep 2
measure_for "$SECONDS_IDLE" "Idle, connected, live monitor open (polling off)" process=1
open_window 'Packet Log' ctrl+l >/dev/null
xdotool mousemove 1270 950
sleep 2
measure_for "$SECONDS_IDLE" "Idle, connected, live monitor and packet log open" process=1
if [ -x "$BIN/kestrel-wake-floor-bench" ]; then "$BIN/kestrel-wake-floor-bench" "$SECONDS_IDLE"; fi
