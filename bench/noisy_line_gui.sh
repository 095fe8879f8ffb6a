#!/usr/bin/env bash
# How much the real program logs on a noisy line: Kestrel under Xvfb (gui_env.sh's
# session), connected through the port settings dialog to a pseudo-terminal that
# kestrel-line-flood fills with noise from the moment Kestrel writes its init frame.
# Prints how much Kestrel's log (its stderr) grew from the start of the noise until 2 s
# after its end, against the goal of less than 1 MB for 30 s, and the kinds of line it
# is made of.
#   bench/noisy_line_gui.sh [SECONDS] [mix|random] [--baud]
#   SECONDS of noise (default 30); mix (default): the soak benchmark's noise mix with
#   valid replies among it; random: random bytes only; --baud: at 115200 baud instead
#   of as fast as the pseudo-terminal takes it.
set -u
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
NOISE_SECONDS=${1:-30}
NOISE=${2:-mix}
PACE=${3:-}
source "$ROOT/bench/gui_env.sh"
KESTREL= FLOOD=
trap '[ -n "$KESTREL" ] && kill $KESTREL 2>/dev/null; [ -n "$FLOOD" ] && kill $FLOOD 2>/dev/null; stop_gui_env' EXIT

"$BIN/kestrel-line-flood" --link "$SESSION/ports/usb-line-flood" --seconds "$NOISE_SECONDS" --noise "$NOISE" \
  $PACE >"$SESSION/flood.out" &
FLOOD=$!
wait_for_log "$SESSION/flood.out" '^LINK ' 20 || exit 1
connect_kestrel usb-line-flood || exit 1
wait_for_log "$SESSION/flood.out" '^FLOOD START' 30 || exit 1
before=$(stat -c %s "$SESSION/log")
wait_for_log "$SESSION/flood.out" '^FLOOD END' $((NOISE_SECONDS + 30)) || exit 1
sleep 2
kill -0 "$KESTREL" 2>/dev/null || { echo "Kestrel ended during the noise" >&2; exit 1; }
after=$(stat -c %s "$SESSION/log")

bytes_in=$(sed -n 's/^FLOOD END \([0-9]*\) bytes/\1/p' "$SESSION/flood.out")
pace="as fast as the pseudo-terminal takes it"
[ "$PACE" = --baud ] && pace="at 115200 baud"
awk -v b="$before" -v a="$after" -v s="$NOISE_SECONDS" -v n="$NOISE" -v p="$pace" -v bytesin="$bytes_in" 'BEGIN {
  grew = a - b; goal = 1048576 * s / 30
  printf "%d s of %s noise %s (%.1f MB in), real program under Xvfb:\n", s, n, p, bytesin / 1048576
  printf "  log grew by %.1f KB (%.0f bytes; goal < %.0f KB) %s\n", grew / 1024, grew, goal / 1024, grew < goal ? "met" : "NOT met" }'
# The kinds of line, counted: each line's text after its stamp, up to its first '=',
# blank or digit; a line of one byte in hex (a frame's byte lines) is "(a byte)", a
# count of lines left out "(left out)".
echo "  lines by kind (the most frequent first):"
tail -c +"$((before + 1))" "$SESSION/log" | head -c "$((after - before))" |
  awk '{ sub(/^[0-9-]+ [0-9:.]+ Kestrel\[[0-9:]+\] /, ""); if (/^[0-9a-f][0-9a-f]?$/) $0 = "(a byte)"; else if (/ lines? left out, /) $0 = "(left out)"; else sub(/[= 0-9].*/, ""); count[$0]++ }
       END { for (kind in count) printf "%9d  %s\n", count[kind], kind }' | sort -rn | head -n 8 | sed 's/^/  /'
