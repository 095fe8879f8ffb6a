#!/usr/bin/env bash
# Start-up and memory of the real program beside the plainest Qt window, on Xvfb:
# kestrel-startup-bench starts Kestrel and kestrel-plain-window (a label) in turn,
# RUNS times each, and times each from process start to its window's first frame;
# then the resident memory of Kestrel connected to kestrel-sim and idle (see
# gui_session.sh) is set beside the plain window's idle. Goals: start-up Kestrel <=
# 1.5 x the plain window (medians), resident memory < 2 x. With valgrind installed it
# also counts the instructions each program runs up to its first frame (callgrind), a
# figure the machine's load does not move.
#   bench/startup_gui.sh [RUNS] (default 20)
set -u
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
RUNS=${1:-20}
source "$ROOT/bench/gui_session.sh"

sleep 5  # connected, and left alone
kestrel_kib=$(resident_kib)
# The start-ups run on the same display with folders of their own; the connected
# Kestrel sleeps meanwhile.
startup=$(XDG_RUNTIME_DIR=$SESSION/startup-runtime XDG_CONFIG_HOME=$SESSION/startup-config \
          XDG_DATA_HOME=$SESSION/startup-data XDG_CACHE_HOME=$SESSION/startup-cache \
          bash -c 'mkdir -p -m 700 "$XDG_RUNTIME_DIR" && exec "$0" "$1"' "$BIN/kestrel-startup-bench" "$RUNS") ||
  { echo "kestrel-startup-bench failed" >&2; exit 1; }
grep -v '^figures ' <<<"$startup"
plain_kib=$(sed -n 's/^figures .*plain_rss_kib=\([0-9]*\).*/\1/p' <<<"$startup")
awk -v k="$kestrel_kib" -v p="$plain_kib" 'BEGIN {
  printf "  resident memory: Kestrel connected and idle %.1f MiB, plain window idle %.1f MiB: %.2f x (goal < 2: %s)\n",
         k / 1024, p / 1024, k / p, k / p < 2 ? "met" : "NOT met" }'

# instructions_to_first_frame PROGRAM ARGS...: what callgrind counts from exec to the
# first frame (the probe ends the program there).
instructions_to_first_frame() {
  LD_PRELOAD=$BIN/libkestrel_first_frame_probe.so KESTREL_PROBE_EXIT=1 KESTREL_PROBE_T0_NS=0 \
    KESTREL_PROBE_OUT=$SESSION/first-frame XDG_RUNTIME_DIR=$SESSION/startup-runtime \
    XDG_CONFIG_HOME=$SESSION/startup-config XDG_DATA_HOME=$SESSION/startup-data \
    XDG_CACHE_HOME=$SESSION/startup-cache \
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
if command -v valgrind >/dev/null; then
  mkdir -p "$SESSION/startup-ports"
  k=$(instructions_to_first_frame "$BIN/kestrel" --port-dir "$SESSION/startup-ports" --lang en)
  p=$(instructions_to_first_frame "$BIN/kestrel-plain-window")
  awk -v k="$k" -v p="$p" 'BEGIN {
    printf "  instructions to the first frame (callgrind): Kestrel %.1f M, plain window %.1f M: %.2f x\n",
           k / 1e6, p / 1e6, k / p }'
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
