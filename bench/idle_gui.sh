#!/usr/bin/env bash
# CPU of the real program sitting idle while connected (see gui_session.sh), then
# left alone. Reads the scheduler's figures of every thread of the process from
# /proc over the idle time and prints the share of one core, the wake-ups per
# second, and which threads woke; then, for comparison, what a loop that only wakes
# every 10 ms costs on this machine (kestrel-wake-floor-bench): the 10 ms refresh
# timer's wake-ups alone cost that much.
#   bench/idle_gui.sh [SECONDS] (default 60)
set -u
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SECONDS_IDLE=${1:-60}
source "$ROOT/bench/gui_session.sh"

measure_for "$SECONDS_IDLE" "Idle, connected" 0.2
if [ -x "$BIN/kestrel-wake-floor-bench" ]; then "$BIN/kestrel-wake-floor-bench" "$SECONDS_IDLE"; fi
