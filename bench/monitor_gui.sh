#!/usr/bin/env bash
# CPU and memory of the real program with the packet log and the live monitor open
# and polling at 20 Hz (see gui_session.sh): the windows opened with their shortcuts
# as a user opens them, the rate typed in, polling switched on. After a first minute
# it reads the scheduler's figures of every thread from /proc for SECONDS and prints
# the share of one core, by thread with its wake-ups, and the resident memory's growth.
#   bench/monitor_gui.sh [SECONDS] (default 120)
set -u
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SECONDS_POLLING=${1:-120}
source "$ROOT/bench/gui_session.sh"

open_window 'Packet Log' ctrl+l >/dev/null
monitor=$(open_window 'Live Monitor' ctrl+m)
focus_window "$monitor"
# The rate field follows the polling switch; its text is replaced by 20.
xdotool key Tab ctrl+a
xdotool type --delay 40 20
xdotool key shift+Tab space
xdotool mousemove 1270 950
sleep 60
polls_before=$(grep -c -x 'RX ff 05 91 10 fe' "$SESSION/sim.log")
rss_before=$(resident_kib)
measure_for "$SECONDS_POLLING" "Live monitor and packet log open, polling at 20 Hz" kestrel=150 serial_reader=150
polls=$(($(grep -c -x 'RX ff 05 91 10 fe' "$SESSION/sim.log") - polls_before))
rss_after=$(resident_kib)
awk -v p="$polls" -v s="$SECONDS_POLLING" -v a="$rss_before" -v b="$rss_after" 'BEGIN {
  printf "  polls answered by the simulator: %.2f a second\n", p / s
  printf "  resident memory after the first minute %.1f MiB, at the end %.1f MiB, growth %.2f MiB (goal < 2)\n", a / 1024, b / 1024, (b - a) / 1024 }'
