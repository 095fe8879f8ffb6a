#!/usr/bin/env bash
# Tests that are killed mid-run leave no process behind. A ctest run of its own holds
# two tests that never end by themselves (killed_mid_run.sh, under test_guard as every
# test of the tree runs) and a fixture clean-up test that runs after both:
#   guard.timed_out      ctest's time limit ends it, 2 s after its session is up;
#   guard.killed_alone   only its test_guard process is killed (kill_alone.sh);
#   guard.nothing_left   nothing either of them started is still running.
# A time-out is always a failure in ctest's count (WILL_FAIL does not turn it), so the
# killed tests run in that inner run, and this test passes when the inner run reports
# exactly a time-out, a pass and a pass.
#   killed_tests.sh TEST_GUARD BIN_DIR WORK_DIR
set -eu
guard="$1" bin="$2" work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
tag="kestrel-guard-$$-$RANDOM"
rm -rf "$work"
mkdir -p "$work/inner"
cat >"$work/inner/CTestTestfile.cmake" <<CTEST
add_test(guard.timed_out "$guard" bash "$here/killed_mid_run.sh" "$work/timed_out" "$bin")
set_tests_properties(guard.timed_out PROPERTIES TIMEOUT 180 TIMEOUT_AFTER_MATCH "2;waiting to be killed"
  ENVIRONMENT "KESTREL_GUARD_TAG=$tag-timed-out" FIXTURES_REQUIRED killed SKIP_RETURN_CODE 77)
add_test(guard.killed_alone bash "$here/kill_alone.sh" "$guard" "$work/killed_alone" "$bin" "$tag-killed-alone")
set_tests_properties(guard.killed_alone PROPERTIES TIMEOUT 180 FIXTURES_REQUIRED killed SKIP_RETURN_CODE 77)
add_test(guard.nothing_left bash "$here/nothing_left.sh" "$work/timed_out" "$work/killed_alone")
set_tests_properties(guard.nothing_left PROPERTIES TIMEOUT 60 FIXTURES_CLEANUP killed)
CTEST

status=0
ctest --test-dir "$work/inner" --verbose --parallel 2 >"$work/inner.log" 2>&1 || status=$?
cat "$work/inner.log"
if grep -q -E 'guard\.(timed_out|killed_alone) .*Skipped' "$work/inner.log"; then exit 77; fi
grep -q -E 'guard\.timed_out .*\*\*\*Timeout' "$work/inner.log" || { echo "FAIL: guard.timed_out did not time out" >&2; exit 1; }
grep -q -E 'guard\.killed_alone .* Passed' "$work/inner.log" || { echo "FAIL: guard.killed_alone did not pass" >&2; exit 1; }
grep -q -E 'guard\.nothing_left .* Passed' "$work/inner.log" || { echo "FAIL: processes were left running" >&2; exit 1; }
[ "$status" -ne 0 ] || { echo "FAIL: the inner run counted no failure for the time-out" >&2; exit 1; }
echo "the inner run reported the time-out, the kill and nothing left, as expected"
