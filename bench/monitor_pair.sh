#!/usr/bin/env bash
# What the monitor's windows cost over the polling itself, side by side: runs
# kestrel-monitor-bench with no window shown (KESTREL_BENCH_SHOW=none: the polls at
# 20 Hz, the serial link, the decoder and the log) and with all its windows shown,
# one after the other, PAIRS times, and prints each run's share of a core after the
# first minute with the main thread's and the serial reader's wake-ups, each pair's
# ratio and the median ratio against the goal (all windows <= 1.6 x no window).
#   bench/monitor_pair.sh [SECONDS] [PAIRS] (default 150 s, 2 pairs)
set -u
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BIN=${BIN:-$ROOT/build/bin}
SECONDS_EACH=${1:-150}
PAIRS=${2:-2}
export QT_QPA_PLATFORM=offscreen

# run SHOW: one benchmark run (SHOW empty: every window); prints "cpu main_wakes
# reader_wakes polls_per_second".
run() {
  local out
  out=$(KESTREL_BENCH_SHOW=$1 "$BIN/kestrel-monitor-bench" "$SECONDS_EACH" 2>/dev/null) || {
    echo "kestrel-monitor-bench failed" >&2
    exit 1
  }
  awk '/after the first minute \(target/ { for (i = 1; i <= NF; i++) if ($i == "overall,") cpu = $(i + 1) }
       /main thread/ { for (i = 1; i <= NF; i++) if ($i == "wake-ups/s,") main = $(i - 1) }
       /serial reader/ { for (i = 1; i <= NF; i++) if ($i == "wake-ups/s,") reader = $(i - 1) }
       /achieved rate/ { rate = $3 }
       END { print cpu, main, reader, rate }' <<<"$out"
}

echo "kestrel-monitor-bench, $PAIRS pairs of $SECONDS_EACH s runs (no window, then all windows)"
ratios=
for pair in $(seq 1 "$PAIRS"); do
  read -r none_cpu none_main none_reader none_rate <<<"$(run none)"
  read -r all_cpu all_main all_reader all_rate <<<"$(run "")"
  printf "  pair %d: no window %.2f %% of a core (main %s, reader %s wake-ups/s, %s polls/s); all windows %.2f %% (main %s, reader %s, %s polls/s): %.2f x\n" \
    "$pair" "$none_cpu" "$none_main" "$none_reader" "$none_rate" "$all_cpu" "$all_main" "$all_reader" "$all_rate" \
    "$(awk -v a="$all_cpu" -v n="$none_cpu" 'BEGIN { print a / n }')"
  ratios+="$(awk -v a="$all_cpu" -v n="$none_cpu" 'BEGIN { print a / n }')"$'\n'
done
sort -n <<<"$ratios" | awk 'NF { v[++n] = $1 }
  END { m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        printf "  median ratio %.2f x (goal <= 1.6: %s)\n", m, m <= 1.6 ? "met" : "NOT met" }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
