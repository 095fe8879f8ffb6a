# The real program as a user runs it, for the GUI benchmarks: Kestrel under Xvfb with
# its real window, log, hot-plug watch and run loop, connected to kestrel-sim
# --wire-time through the port settings dialog. Sourced; sets KESTREL (the process)
# and WINDOW (its main window), and cleans up on exit. The session is gui_env.sh's.
source "$ROOT/bench/gui_env.sh"
KESTREL=
"$BIN/kestrel-sim" --wire-time --link "$SESSION/ports/usb-kestrel-sim" 2>"$SESSION/sim.log" &
SIM=$!
trap '[ -n "$KESTREL" ] && kill $KESTREL 2>/dev/null; kill $SIM 2>/dev/null; stop_gui_env' EXIT
wait_for_log "$SESSION/sim.log" '^LINK ' 20 || exit 1
connect_kestrel usb-kestrel-sim || exit 1
# Connected once the chain has read every item and the position after it.
wait_for_log "$SESSION/sim.log" '^RX ff 04 97 fe$' 60 || { echo "the read chain did not end" >&2; exit 1; }
# The pointer is parked off the window so that no hover help or repaint follows it.
xdotool mousemove 1270 950
sleep 2

# thread_figures: "tid name run_ns voluntary_switches" for every thread of Kestrel.
thread_figures() {
  local task name run switches
  for task in /proc/"$KESTREL"/task/*; do
    read -r run _ <"$task/schedstat" 2>/dev/null || continue
    name=$(tr ' ' '_' <"$task/comm")
    switches=$(sed -n 's/^voluntary_ctxt_switches:\s*//p' "$task/status")
    echo "${task##*/} $name $run $switches"
  done
}

# resident_kib: Kestrel's resident memory.
resident_kib() { sed -n 's/^VmRSS:\s*\([0-9]*\).*/\1/p' /proc/"$KESTREL"/status; }

# measure_for SECONDS LABEL GOAL_PERCENT: Kestrel's share of one core over the next
# SECONDS, by thread with each thread's wake-ups a second, against the goal.
measure_for() {
  local before after start_ns wall_ns
  before=$(thread_figures)
  start_ns=$(date +%s%N)
  sleep "$1"
  after=$(thread_figures)
  wall_ns=$(($(date +%s%N) - start_ns))
  kill -0 "$KESTREL" 2>/dev/null || { echo "Kestrel ended during the measurement" >&2; exit 1; }
  join <(echo "$before" | sort) <(echo "$after" | sort) | awk -v wall="$wall_ns" -v goal="$3" -v s="$1" -v label="$2" '
    { run = $6 - $3; wake = $7 - $4; total += run; wakes += wake
      if (run > 0 || wake > 0) printf "  thread %-16s %7.3f %% of a core, %6.1f wake-ups/s\n", $2, 100 * run / wall, wake / (wall / 1e9) }
    END { pct = 100 * total / wall
          printf "%s, %d s, real program under Xvfb: %.3f %% of a core (goal < %.1f %%) %s, %.0f wake-ups/s\n",
                 label, s, pct, goal, pct < goal ? "met" : "NOT met", wakes / (wall / 1e9) }'
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
}
