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

# open_window TITLE KEY: opens a window with its shortcut in the main window and
# prints its id.
open_window() {
  local id
  focus_window "$WINDOW"
  xdotool key "$2"
  id=$(wait_for_window "$1" 10) || { echo "$2 did not open the $1 window" >&2; exit 1; }
  echo "$id"
}

# measure_for SECONDS LABEL [WHO=GOAL ...]: Kestrel's wake-ups a second and share of
# one core over the next SECONDS, by thread and for the whole process, each against
# its goal in wake-ups a second when one is given (WHO: "process", or a thread's
# name with '_' for spaces, e.g. kestrel=150 serial_reader=150).
measure_for() {
  local seconds="$1" label="$2" before after start_ns wall_ns
  shift 2
  before=$(thread_figures)
  start_ns=$(date +%s%N)
  sleep "$seconds"
  after=$(thread_figures)
  wall_ns=$(($(date +%s%N) - start_ns))
  kill -0 "$KESTREL" 2>/dev/null || { echo "Kestrel ended during the measurement" >&2; exit 1; }
  join <(echo "$before" | sort) <(echo "$after" | sort) | awk -v wall="$wall_ns" -v s="$seconds" -v label="$label" -v goals="$*" '
    function verdict(who, rate) {
      if (!(who in goal)) return ""
      return sprintf(" (goal <= %s: %s)", goal[who], rate <= goal[who] ? "met" : "NOT met")
    }
    BEGIN { n = split(goals, list, " "); for (i = 1; i <= n; i++) { split(list[i], g, "="); goal[g[1]] = g[2] } }
    { run = $6 - $3; wake = $7 - $4; total += run; wakes += wake
      if (run > 0 || wake > 0) {
        rate = wake / (wall / 1e9)
        printf "  thread %-16s %6.1f wake-ups/s%s, %7.3f %% of a core\n", $2, rate, verdict($2, rate), 100 * run / wall
      } }
    END { rate = wakes / (wall / 1e9)
          printf "%s, %d s, real program under Xvfb: %.2f wake-ups/s%s, %.3f %% of a core\n",
                 label, s, rate, verdict("process", rate), 100 * total / wall }'
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
}
