#!/usr/bin/env bash
# The reporter in the real program, without its dialog and with freeze detection after 3 s: a
# raise in a worker thread, a write through null in the main thread and a main thread that spins
# for 5 s are each reported with a call stack that names the program's function and line, and
# each report is kept in the program's log with its x86-64 CPU section; the log's XML export
# parses and names the same line.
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
  rm -f "$work/trace" "$program.elf"
  rm -rf "$XDG_DATA_HOME"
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
  # The log holds the report: the program's line in the call stack, the 64-bit registers.
  for _ in $(seq 1 100); do
    for log in "$program.elf" "$XDG_DATA_HOME"/*/*/"$(basename "$program").elf"; do
      [ -f "$log" ] && cp "$log" "$work/report.elf"
    done
    grep -q "|ProgramBody.cpp *|.*|$line\[" "$work/report.elf" 2>/dev/null && break
    sleep 0.1
  done
  if ! grep -q "|ProgramBody.cpp *|.*|$line\[" "$work/report.elf" 2>/dev/null ||
     ! grep -q "^RAX: [0-9A-F]\{16\}   RDI: [0-9A-F]\{16\}" "$work/report.elf"; then
    echo "$setting: the log holds no report with ProgramBody.cpp:$line and the registers"
    head -c 3000 "$work/report.elf" 2>/dev/null
    failed=1
  elif ! "$zzdebug" --export-xml "$work/report.elf" "$work/report.xml" ||
       ! python3 - "$work/report.xml" "$line" <<'PY'
import sys, xml.etree.ElementTree as ET
log = ET.parse(sys.argv[1]).getroot().find("Log")
lines = [l for l in log.iter("Line") if l.get("Unit") == "ProgramBody.cpp" and l.get("Number") == sys.argv[2]]
rip = log.find("CPU/Registers").get("RIP")
sys.exit(0 if lines and rip and len(rip) == 16 else 1)
PY
  then
    echo "$setting: the log's XML export does not parse or lacks the line and the registers"
    failed=1
  else
    echo "$setting: logged, XML export parses"
  fi
  rm -f "$work/report.elf" "$work/report.xml" "$program.elf"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true  # the fault journey's program ends by its signal
  pid=""
}

journey TARVOLIN_TEST_RAISE=thread raise
journey TARVOLIN_TEST_FAULT=main fault
journey TARVOLIN_TEST_FREEZE=5 freeze
exit $failed
