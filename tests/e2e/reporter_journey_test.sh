#!/usr/bin/env bash
# The reporter in the real program, without its dialog and with freeze detection after 3 s: a
# raise in a worker thread, a write through null in the main thread and a main thread that spins
# for 5 s are each reported with a call stack that names the program's function and line.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 200 "$0" "$@"
program="$1" zzdebug="$2" body="$3"
export XDG_DATA_HOME="$work/data"
"$zzdebug" --options-file "$work/options" DialogKind=0 FreezeSeconds=3 FreezeDetection=1
export TARVOLIN_TEST_REPORTER_OPTIONS="$work/options" TARVOLIN_TEST_TRACE="$work/trace"

failed=0
# journey SETTING MARK: runs the program with SETTING until the trace names the line marked
# "// test MARK" in the program body, then ends the program if it still runs.
journey() {
  local setting="$1" line
  line="$(grep -n "// test $2\$" "$body" | cut -d: -f1)"
  rm -f "$work/trace"
  env "$setting" "$program" >"$work/out" 2>"$work/err" &
  pid=$!
  for _ in $(seq 1 600); do
    grep -q "^ProgramBody.cpp:$line .*InjectTestFault" "$work/trace" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 0.5
  if ! grep -q "^ProgramBody.cpp:$line .*InjectTestFault" "$work/trace" 2>/dev/null; then
    echo "$setting: no report through ProgramBody.cpp:$line"
    cat "$work/trace" "$work/err" 2>/dev/null | tail -40
    failed=1
  else
    echo "$setting: $(grep -m1 "^ProgramBody.cpp:$line " "$work/trace")"
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true  # the fault journey's program ends by its signal
  pid=""
}

journey TARVOLIN_TEST_RAISE=thread raise
journey TARVOLIN_TEST_FAULT=main fault
journey TARVOLIN_TEST_FREEZE=5 freeze
exit $failed
