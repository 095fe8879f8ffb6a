#!/usr/bin/env bash
# The read chain of items 1..20 through the three clients, side by side: each round runs
# kestrel-line-floor-bench (the simulator and the pseudo-terminal alone),
# kestrel-serial-bench (the program's serial code), kestrel-cli-bench (kestrel-cli's
# client) and kestrel-app-bench (the whole application) one after another, so that
# all four see the machine in the same state; a figure taken alone on a shared machine
# moves by 20 % from one moment to the next. Prints each round's chain medians, the
# CLI's and the application's ratio to the serial benchmark, the serial benchmark's
# ratio to the floor, and the medians of those ratios over the rounds, against the
# goals: CLI / serial <= 1.02, application / serial <= 1.02, and the application's
# turnaround p99 <= 1 ms in the rounds whose serial turnaround p99 is under 0.5 ms.
#   bench/chains_side_by_side.sh [ROUNDS] [CHAINS] (default 5 rounds of 50 chains)
set -u
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BIN=${BIN:-$ROOT/build/bin}
ROUNDS=${1:-5}
CHAINS=${2:-50}
export QT_QPA_PLATFORM=offscreen

# figure OUTPUT NAME: a value from a benchmark's "figures" line.
figure() { sed -n "s/^figures .*\b$2=\([0-9.]*\).*/\1/p" <<<"$1"; }

# run NAME ARGS...: one benchmark; stops the script when it fails.
run() {
  local out
  out=$("$BIN/$1" "${@:2}" 2>/dev/null) || { echo "$1 failed" >&2; exit 1; }
  grep -q '^figures ' <<<"$out" || { echo "$1 printed no figures" >&2; exit 1; }
  echo "$out"
}

echo "Read chain of items 1..20, $ROUNDS rounds of $CHAINS chains, each round the four clients in turn"
echo "  round   floor ms  serial ms     CLI ms     app ms   serial/floor  CLI/serial  app/serial  turnaround p99 serial / app"
rows=
for round in $(seq 1 "$ROUNDS"); do
  floor=$(run kestrel-line-floor-bench "$CHAINS")
  serial=$(run kestrel-serial-bench "$CHAINS" 1)
  cli=$(run kestrel-cli-bench "$CHAINS")
  app=$(run kestrel-app-bench "$CHAINS" 1 0)
  row="$round $(figure "$floor" chain_ms) $(figure "$serial" chain_ms) $(figure "$cli" chain_ms) $(figure "$app" chain_ms)"
  row="$row $(figure "$serial" turnaround_p99_ms) $(figure "$app" turnaround_p99_ms)"
  awk '{ printf "  %5d  %9.2f  %9.2f  %9.2f  %9.2f   %12.3f  %10.3f  %10.3f  %8.3f / %.3f ms\n",
         $1, $2, $3, $4, $5, $3 / $2, $4 / $3, $5 / $3, $6, $7 }' <<<"$row"
  rows+="$row"$'\n'
done
awk '
  function med(list, n,    i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (list[j] < list[i]) { t = list[i]; list[i] = list[j]; list[j] = t }
    return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
  }
  function verdict(ok) { return ok ? "met" : "NOT met" }
  NF == 7 { n++; sf[n] = $3 / $2; cs[n] = $4 / $3; as[n] = $5 / $3
            if ($6 < 0.5) { quiet++; if ($7 <= 1) quietMet++ } }
  END {
    c = med(cs, n); a = med(as, n)
    printf "  median over %d rounds: serial/floor %.3f, CLI/serial %.3f (goal <= 1.02: %s), app/serial %.3f (goal <= 1.02: %s)\n",
           n, med(sf, n), c, verdict(c <= 1.02), a, verdict(a <= 1.02)
    if (quiet) printf "  application turnaround p99 <= 1 ms in %d of the %d rounds whose serial p99 was under 0.5 ms (goal: all): %s\n",
                      quietMet, quiet, verdict(quietMet == quiet)
    else print "  no round had a serial turnaround p99 under 0.5 ms: the turnaround goal was not measured (machine too busy)"
  }' <<<"$rows"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
