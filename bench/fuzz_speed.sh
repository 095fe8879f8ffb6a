#!/usr/bin/env bash
# Executions a second of two builds of a libFuzzer target, side by side on one seed
# corpus for the same time, each on a scratch copy of the seeds, and their ratio; then
# the time each takes, again side by side, to run one fixed set of inputs (the corpus
# the second build ended with), where the two do the same work input for input. Run
# side by side, both meet the same load on a shared machine.
#   bench/fuzz_speed.sh BEFORE AFTER SEEDS [SECONDS] [MAX_LEN]
#   e.g. bench/fuzz_speed.sh /tmp/old/kestrel_stream_fuzzer \
#          build-fuzz/tests/fuzz/kestrel_stream_fuzzer tests/fuzz/stream_corpus 60 4096
set -u
[ $# -ge 3 ] || { sed -n '2,7p' "$0" >&2; exit 2; }
BEFORE=$1 AFTER=$2 SEEDS=$3 SECONDS_EACH=${4:-60} MAX_LEN=${5:-4096}
WORK=$(mktemp -d /tmp/kestrel-fuzz-speed.XXXXXX)
trap 'rm -rf "$WORK"' EXIT

for side in before after; do
  mkdir -p "$WORK/$side/corpus"
  cp "$SEEDS"/* "$WORK/$side/corpus/"
done
# One core each, the same mutations (-seed), the sanitizer options of ./test.
run_side() {
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 \
    "$1" -seed=1 -max_total_time="$SECONDS_EACH" -max_len="$MAX_LEN" -timeout=10 -print_final_stats=1 \
    "$WORK/$2/corpus" >"$WORK/$2/out" 2>&1
}
run_side "$BEFORE" before & before_job=$!
run_side "$AFTER" after & after_job=$!
wait "$before_job" "$after_job"

figures() {  # runs, exec/s, the largest input in the corpus at the end
  local runs rate largest
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$WORK/$1/out")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$WORK/$1/out")
  largest=$(find "$WORK/$1/corpus" -type f -printf '%s\n' | sort -n | tail -1)
  echo "${runs:-0} ${rate:-0} ${largest:-0}"
}
read -r runs_b rate_b len_b <<<"$(figures before)"
read -r runs_a rate_a len_a <<<"$(figures after)"
printf "%d s each, side by side, seeds from %s:\n" "$SECONDS_EACH" "$SEEDS"
printf "  before: %8d runs, %6d exec/s, largest input %d bytes  (%s)\n" "$runs_b" "$rate_b" "$len_b" "$BEFORE"
printf "  after:  %8d runs, %6d exec/s, largest input %d bytes  (%s)\n" "$runs_a" "$rate_a" "$len_a" "$AFTER"
awk -v a="$rate_a" -v b="$rate_b" 'BEGIN { if (b > 0) printf "  after / before: %.2f times the executions a second\n", a / b }'

# The same inputs through both, once each.
run_fixed() {
  local start
  start=$(date +%s%N)
  ASAN_OPTIONS=detect_leaks=1 "$1" "$WORK/after/corpus"/* >"$WORK/$2/fixed" 2>&1 || echo "$1 failed" >>"$WORK/$2/fixed"
  echo $((($(date +%s%N) - start) / 1000000)) >"$WORK/$2/ms"
}
run_fixed "$BEFORE" before & before_job=$!
run_fixed "$AFTER" after & after_job=$!
wait "$before_job" "$after_job"
inputs=$(find "$WORK/after/corpus" -type f | wc -l)
awk -v b="$(cat "$WORK/before/ms")" -v a="$(cat "$WORK/after/ms")" -v n="$inputs" 'BEGIN {
  printf "  the same %d inputs, once each: before %.1f s, after %.1f s: %.2f times as fast\n", n, b / 1000, a / 1000, b / a }'
grep -h -E "^==[0-9]+==ERROR|^SUMMARY|deadly signal|^stream_fuzzer: | failed$" "$WORK"/*/out "$WORK"/*/fixed | head -5
