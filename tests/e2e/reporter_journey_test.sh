#!/usr/bin/env bash
# The reporter in the real program, without its dialog and with freeze detection after 3 s: a
# raise in a worker thread, a write through null in the main thread and a main thread that spins
# for 5 s are each reported with a call stack that names the program's function and line, and
# each report is kept in the program's log with its x86-64 CPU section; the log's XML export
# parses and names the same line. A string list and 100 bytes that the program leaks are
# reported when it ends, in its log, at their lines; a plain run and exit adds no leak report.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 600 "$0" "$@"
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
  # Seconds, not looks: on a busy machine the sanitized program can take a minute to start.
  local deadline=$((SECONDS + 150))
  while ((SECONDS < deadline)); do
    grep -q "^ProgramBody.cpp:$line .*InjectTestFault" "$work/trace" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q "^ProgramBody.cpp:$line .*InjectTestFault" "$work/trace" 2>/dev/null; then
    echo "$setting: no report through ProgramBody.cpp:$line"
    # What is there of the two, or nothing: a missing trace must not end the journey (set -e),
    # which would leave the other settings untried.
    { cat "$work/trace" "$work/err" 2>/dev/null || true; } | tail -40
    failed=1
  else
    echo "$setting: $(grep -m1 "^ProgramBody.cpp:$line " "$work/trace")"
  fi
  # The log holds the report: the program's line in the call stack, the 64-bit registers. The
  # sanitized program writes it several times slower on a busy machine.
  deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    for log in "$program.elf" "$XDG_DATA_HOME"/*/*/"$(basename "$program").elf"; do
      [ -f "$log" ] && cp "$log" "$work/report.elf"
    done
    grep -q "|ProgramBody.cpp *|.*|$line\[" "$work/report.elf" 2>/dev/null && break
    sleep 0.1
  done
  if ! grep -q "|ProgramBody.cpp *|.*|$line\[" "$work/report.elf" 2>/dev/null ||
     ! grep -q "^RAX: [0-9A-F]\{16\}   RDI: [0-9A-F]\{16\}" "$work/report.elf"; then
    echo "$setting: the log holds no report with ProgramBody.cpp:$line and the registers"
    head -c 3000 "$work/report.elf" 2>/dev/null || true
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

# leak_journey SETTING: runs the program with SETTING until its main window shows, ends it with
# Alt+F4 and leaves its log (if any) in $work/report.elf.
leak_journey() {
  rm -f "$work/trace" "$program.elf" "$work/report.elf"
  rm -rf "$XDG_DATA_HOME"
  env "$1" "$program" >"$work/out" 2>"$work/err" &
  pid=$!
  if ! e2e_wait_pixel 512 400 "$e2e_client" 120; then
    echo "$1: the main window never showed"
    tail -20 "$work/err"
    failed=1
  fi
  xdotool mousemove 512 400
  e2e_close_with_alt_f4 || failed=1
  wait "$pid" 2>/dev/null || { echo "$1: the program did not end cleanly"; tail -20 "$work/err"; failed=1; }
  pid=""
  for log in "$program.elf" "$XDG_DATA_HOME"/*/*/"$(basename "$program").elf"; do
    [ -f "$log" ] && cp "$log" "$work/report.elf"
  done
  return 0
}

journey TARVOLIN_TEST_RAISE=thread raise
journey TARVOLIN_TEST_FAULT=main fault
journey TARVOLIN_TEST_FREEZE=5 freeze

list_line="$(grep -n "// test leak\$" "$body" | cut -d: -f1)"
bytes_line="$(grep -n "// test leak bytes\$" "$body" | cut -d: -f1)"
leak_journey TARVOLIN_TEST_LEAK=1
if ! grep -q "Memory Leak: Total size=[0-9]* - Count=2" "$work/report.elf" 2>/dev/null ||
   ! grep -q "Memory Leak: Type=TStringList; Total size=[0-9]*; Count=1" "$work/report.elf" ||
   ! grep -q "Memory Leak: Type=Data; Total size=100; Count=1" "$work/report.elf" ||
   ! grep -q "|ProgramBody.cpp *|.*|$list_line\[" "$work/report.elf" ||
   ! grep -q "|ProgramBody.cpp *|.*|$bytes_line\[" "$work/report.elf"; then
  echo "TARVOLIN_TEST_LEAK: the log holds no leak report of the list at line $list_line and the bytes at line $bytes_line"
  head -c 4000 "$work/report.elf" 2>/dev/null || true
  failed=1
elif ! "$zzdebug" --export-xml "$work/report.elf" "$work/report.xml" ||
     ! python3 -c 'import sys, xml.etree.ElementTree as ET; ET.parse(sys.argv[1])' "$work/report.xml"; then
  echo "TARVOLIN_TEST_LEAK: the log's XML export does not parse"
  failed=1
else
  echo "TARVOLIN_TEST_LEAK: the leak report is in the log, XML export parses"
fi
leak_journey TARVOLIN_TEST_NOTHING=1
if grep -q "Memory Leak" "$work/report.elf" 2>/dev/null; then
  echo "a plain run and exit left a leak report"
  grep -A12 "Memory Leak" "$work/report.elf" | head -60
  failed=1
else
  echo "a plain run and exit: no leak report"
fi
exit $failed
