#!/usr/bin/env bash
# After tests that were killed mid-run: no process they started is still running, and
# each test's own clean-up ran (its session folder is gone).
# Each test wrote its tag (the value of KESTREL_GUARD_TAG, which every process it
# started inherits) and what it started into its STATE_DIR; a process whose
# environment still holds the tag is one it left behind. The guard gives what it
# ends a few seconds for its own clean-up, so this waits that long before judging.
#   nothing_left.sh STATE_DIR...
set -eu
status=0
for state in "$@"; do
  name=$(basename "$state")
  if [ ! -s "$state/ready" ]; then
    echo "FAIL: $name never got under way: nothing to check" >&2
    status=1
    continue
  fi
  tag=$(cat "$state/tag")
  left=
  for i in $(seq 1 200); do
    left=$(grep -l -z -x -F "KESTREL_GUARD_TAG=$tag" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 || true)
    [ -z "$left" ] && break
    sleep 0.1
  done
  if [ -n "$left" ]; then
    echo "FAIL: $name left these running:" >&2
    for pid in $left; do echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2; done
    status=1
  elif [ -e "$(cat "$state/session_dir")" ]; then
    echo "FAIL: $name's clean-up did not run: $(cat "$state/session_dir") is still there" >&2
    status=1
  else
    echo "$name: its session folder is gone, and all $(wc -l <"$state/started") processes it started have ended:" $(cut -d' ' -f2 "$state/started")
  fi
done
exit $status
