#!/usr/bin/env bash
# The reporter with the options the program ships with (its classic dialog), where the main
# thread cannot show a window, on a 1920x1080 screen: each run starts the program in a home of
# its own and waits for its main window.
#   kill -SEGV of the idle program: the report, "Signal 11 sent by process" this shell, is in the
#     log within 2 s and the dialog on the screen within 2 s (both timed and printed, with the
#     processor time the program used until the report was kept); Return closes it and the
#     program ends by SIGSEGV within 5 s, its helper with it.
#   a write through null in the main thread (TARVOLIN_TEST_FAULT=main): the log holds the report
#     with the x86-64 registers and the program's line; the dialog shows; Return ends the program.
#   a main thread that spins for ever (TARVOLIN_TEST_FREEZE, freeze detection after 3 s): the
#     dialog shows within 3 + 2 s while the main thread still spins; Escape leaves the program
#     waiting and the dialog comes again; Return then ends the program.
#   kill -ABRT, and a write through null in a second thread: report kept and shown, and the
#     program ends by its signal.
#   kill -SEGV with a web upload set up and restarts offered from the first report: restart
#     ticked and Send Error Report; the upload reaches a server on 127.0.0.1 with the report in
#     its archive, the program ends by SIGSEGV and starts again.
# The first run also opens the details ("click here."), which the helper shows expanded.
# SHOTS, when given, is a folder that keeps the screenshots.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1920x1080 570 "$0" "$@"
program="$1" zzdebug="$2" body="$3" servers="$4" shots="${5:-}"
# One installed copy for every run: its log is the file beside it.
folder="$work/program"
mkdir -p "$folder"
cp "$program" "$folder/tarvolin"
log="$folder/tarvolin.elf"
# The times asked of the Release program: the report kept within 1 s of the fault, the dialog on
# the screen within 2 s. The figures are printed against them; on a machine that others load too,
# the journey fails only well beyond them: at four times (slack 4) in Release, and at four times
# that in a sanitized build, which does the same work several times slower.
kept_limit=1000 shown_limit=2000
slack=4
grep -q libasan <<< "$(ldd "$program")" && slack=16
failed=0
fail() { echo "$run: $*"; failed=1; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The program's processor time so far, in milliseconds (clock ticks of 10 ms).
cpu_ms() { awk '{print ($14 + $15) * 10}' "/proc/$pid/stat" 2>/dev/null || echo 0; }
title='^Error occurred$'

# start NAME [VARIABLE=value...]: the program in a new home with the settings, until its main
# window shows.
start() {
  run="$1"
  shift
  rm -f "$log"
  local home="$work/home-$run"
  mkdir -p "$home"
  env HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" "$@" \
    "$folder/tarvolin" >"$work/out" 2>"$work/err" &
  pid=$!
  helper=""
  # A run that faults or freezes by itself does so a second after its main window shows, on a
  # loaded machine before the window's first paint: its window is waited for, not its picture.
  local painted=1
  [[ "$*" != *TARVOLIN_TEST_FAULT=* && "$*" != *TARVOLIN_TEST_FREEZE=* ]] || painted=0
  main_window 120 "$painted" && return 0
  fail "the main window never showed"
  tail -20 "$work/err"
  kill -KILL "$pid" 2>/dev/null || true
  pkill -KILL -P "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  return 1
}

# main_window SECONDS PAINTED: waits by the clock until the program's main window shows, and
# with PAINTED 1 until its client is painted too. A screenshot takes seconds on a loaded
# machine, so the window is looked for by its title first.
main_window() {
  local deadline=$(($(now_ms) + $1 * 1000))
  while [[ $(now_ms) -lt $deadline ]]; do
    kill -0 "$pid" 2>/dev/null || return 1
    if xdotool search --onlyvisible --name '^Tarvolin 2\.2' >/dev/null 2>&1; then
      [[ "$2" == 1 ]] || return 0
      e2e_shot && [[ "$(pixel 512 400)" == "$e2e_client" ]] && return 0
    fi
    sleep 0.2
  done
  return 1
}

# The waits below go by the clock, in milliseconds: the timed ones are held to their limits
# however long a look takes on a busy machine, and the others are given a minute.
# helper_of PID: the reporter's helper of that program, in $helper.
helper_of() {
  local deadline=$(($(now_ms) + 30000))
  while :; do
    helper="$(pgrep -P "$1" -f -- "--reporter-helper" | head -1)" || true
    [[ -n "$helper" ]] && return 0
    [[ $(now_ms) -lt $deadline ]] || break
    sleep 0.1
  done
  fail "program $1 has no reporter's helper"
}

# logged PATTERN SECONDS: waits until the log holds the pattern.
logged() {
  local deadline=$(($(now_ms) + $2 * 1000))
  while :; do
    grep -qa -- "$1" "$log" 2>/dev/null && return 0
    [[ $(now_ms) -lt $deadline ]] || return 1
    sleep 0.02
  done
}

# dialog SECONDS: waits until the report dialog is on the screen; its window in $window.
dialog() {
  local deadline=$(($(now_ms) + $1 * 1000))
  while :; do
    window="$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1)" || true
    [[ -n "$window" ]] && return 0
    [[ $(now_ms) -lt $deadline ]] || return 1
    sleep 0.05
  done
}

# dialog_area: the dialog's part of the screen, "WxH+X+Y".
dialog_area() {
  xdotool getwindowgeometry --shell "$window" 2>/dev/null |
    awk -F= '{ v[$1] = $2 } END { print v["WIDTH"] "x" v["HEIGHT"] "+" v["X"] "+" v["Y"] }'
}

# answer KEY: presses the key in the dialog.
answer() {
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key "$1"
}

# ends STATUS SECONDS: the program ends with the status (any for "-", a program this shell did
# not start) within the time, and its helper within 5 s more.
ends() {
  local status=0 deadline=$(($(now_ms) + $2 * 1000))
  while [[ $(now_ms) -lt $deadline ]]; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "still runs $2 s after the dialog closed"
    kill -KILL "$pid" 2>/dev/null || true
  fi
  if [[ "$1" != "-" ]]; then
    wait "$pid" 2>/dev/null || status=$?
    [[ "$status" == "$1" ]] || fail "ended with status $status, not $1"
  fi
  pid=""
  [[ -n "$helper" ]] || return 0
  deadline=$(($(now_ms) + 5000))
  while [[ $(now_ms) -lt $deadline ]]; do
    kill -0 "$helper" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -0 "$helper" 2>/dev/null || return 0
  fail "the reporter's helper outlived the program"
  kill -KILL "$helper" 2>/dev/null || true
}

shot() {
  e2e_shot
  [[ -z "$shots" ]] || cp "$work/shot.png" "$shots/$1.png"
}

# settled_shot NAME: waits until the dialog's part of the screen stands still, so that it is
# painted and laid out, and keeps that screenshot.
settled_shot() {
  e2e_wait_settled "$(dialog_area)" "" 30 || true
  [[ -z "$shots" ]] || cp "$work/shot.png" "$shots/$1.png"
}

# The main thread of a program that spins: running, and using the processor.
spinning() {
  local before after
  before="$(awk '{print $14}' "/proc/$pid/task/$pid/stat" 2>/dev/null)" || return 1
  sleep 0.5
  after="$(awk '{print $14}' "/proc/$pid/task/$pid/stat" 2>/dev/null)" || return 1
  [[ -n "$before" && -n "$after" && "$after" -gt "$before" ]]
}

# 1. A signal from another process: this shell.
if start kill-segv; then
  sender=$BASHPID
  cpu=$(cpu_ms)
  sent=$(now_ms)
  kill -SEGV "$pid"
  if logged "Signal 11 sent by process $sender" $((kept_limit * slack / 1000)); then
    kept=$(($(now_ms) - sent)) cpu=$(($(cpu_ms) - cpu))
  else
    kept=""
    fail "no report of signal 11 from process $sender in the log within $((kept_limit * slack)) ms"
    head -c 2000 "$log" 2>/dev/null || true
  fi
  if dialog $((shown_limit * slack / 1000)); then
    shown=$(($(now_ms) - sent))
    helper_of "$pid"
    echo "kill -SEGV: report kept after ${kept:-?} ms (${cpu} ms of processor time; limit $kept_limit ms)," \
      "dialog on the screen after $shown ms (limit $shown_limit ms)"
    settled_shot fault-dialog
    # "click here." lies 245 x 110 into the dialog when the message takes one line.
    xdotool mousemove --window "$window" 245 110 click 1
    width=0 deadline=$(($(now_ms) + 60000))
    while [[ $(now_ms) -lt $deadline ]]; do
      if dialog 1 && eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)" && [[ "$WIDTH" -ge 700 ]]; then
        width=$WIDTH
        break
      fi
      sleep 0.1
    done
    if [[ "$width" -ge 700 ]]; then
      echo "kill -SEGV: the details show expanded, $width pixels wide"
      settled_shot fault-details
    else
      fail "click here. did not bring the expanded details"
    fi
    answer Escape
    ends 139 5
  else
    fail "no report dialog within $((shown_limit * slack)) ms"
    cat "$work/err"
  fi
fi

# 2. A write through null in the main thread.
line="$(grep -n "// test fault\$" "$body" | cut -d: -f1)"
if start null-main TARVOLIN_TEST_FAULT=main; then
  if ! logged "|ProgramBody.cpp *|.*|$line\[" 60 || ! grep -qa "^RAX: [0-9A-F]\{16\}   RDI: [0-9A-F]\{16\}" "$log"; then
    fail "the log holds no report with ProgramBody.cpp:$line and the registers"
    head -c 3000 "$log" 2>/dev/null || true
  fi
  if dialog 60; then
    helper_of "$pid"
    echo "null write in the main thread: report kept, dialog shown"
    answer Return
    ends 139 30
  else
    fail "no report dialog"
  fi
fi

# 3. A main thread that never comes back.
"$zzdebug" --options-file "$work/options" FreezeDetection=1 FreezeSeconds=3
if start freeze TARVOLIN_TEST_REPORTER_OPTIONS="$work/options" TARVOLIN_TEST_FREEZE=1000000; then
  # The spin is reported after 3 s of it, and the dialog is due 2 s later. The spin began when
  # the program wrote its line (nothing follows it).
  deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    grep -q "^test freeze begins" "$work/out" && break
    sleep 0.01
  done
  started="$(stat -c %.3Y "$work/out" | tr -d .)"
  # Waited for a minute; the time it came in is held to its limit below.
  if dialog 60; then
    shown=$(($(now_ms) - started))
    helper_of "$pid"
    echo "freeze: dialog on the screen $shown ms after the spin began (reported after 3000 ms; limit" \
      "$((3000 + shown_limit)) ms)"
    [[ "$shown" -le $((3000 + shown_limit * slack)) ]] ||
      fail "the dialog came $shown ms after the spin began, not within $((3000 + shown_limit * slack))"
    spinning || fail "the main thread no longer spins while the dialog shows"
    shot freeze-dialog
    logged "The application seems to be frozen" 30 || fail "no report in the log"
    # Escape: the program waits on, and is reported again after another 3 s. The answer is taken
    # once the dialog has gone (the next one comes 3 s later at the earliest) or the program ended.
    answer Escape
    deadline=$((SECONDS + 60))
    while ((SECONDS < deadline)); do
      kill -0 "$pid" 2>/dev/null || break
      xdotool search --onlyvisible --name "$title" 2>/dev/null | grep -qx "$window" || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null || fail "Escape ended the program"
    if dialog 60; then
      echo "freeze: Escape waited on; the dialog came again"
      answer Return
      ends 1 30
    else
      fail "no second dialog after Escape"
    fi
  else
    fail "no freeze dialog within a minute of the spin"
    cat "$work/err"
  fi
fi

# 4. An abort sent by another process.
if start kill-abrt; then
  kill -ABRT "$pid"
  logged "Signal 6 sent by process $BASHPID" 60 || fail "no report of signal 6 in the log"
  if dialog 60; then
    helper_of "$pid"
    answer Return
    ends 134 30
  else
    fail "no report dialog"
  fi
fi

# 5. A write through null in a second thread: the main thread shows the dialog itself.
if start null-thread TARVOLIN_TEST_FAULT=thread; then
  logged "Access violation at address" 60 || fail "no report in the log"
  if dialog 60; then
    shot thread-fault-dialog
    answer Return
    ends 139 30
  else
    fail "no report dialog"
  fi
fi
# 6. Send and restart through the helper.
mkdir -p "$work/web"
fifo="$work/http.in"
mkfifo "$fifo"
/usr/bin/python3 "$servers" http "$work/web" <"$fifo" >"$work/http.port" 2>"$work/http.err" &
exec {server}>"$fifo"
e2e_wait_file "$work/http.port" 30 || true
port="$(head -1 "$work/http.port")"
"$zzdebug" --options-file "$work/options" FreezeDetection=1 TerminateButtonThreshold=0 WebMethod=1 \
  WebAddress="http://127.0.0.1:$port/upload/report" WebServerPort="$port"
if start send-restart TARVOLIN_TEST_REPORTER_OPTIONS="$work/options"; then
  first=$pid
  kill -SEGV "$pid"
  if dialog 60; then
    helper_of "$pid"
    shot send-restart-dialog
    # The restart box has the focus; the address field and Send follow.
    answer space
    xdotool key Tab Tab Return
    e2e_wait_file "$work/web/report" 120 || fail "no upload arrived"
    if ! /usr/bin/python3 - "$work/web/report" <<'PY'; then
import io, sys, zipfile
body = open(sys.argv[1], "rb").read()
start = body.find(b"PK\x03\x04")
archive = zipfile.ZipFile(io.BytesIO(body[start:body.rfind(b"\r\n--")]))
sys.exit(0 if any(b"Signal 11 sent by process" in archive.read(n) for n in archive.namelist()) else 1)
PY
      fail "the upload holds no archive with the report"
    fi
    ends 139 60
    again="" deadline=$((SECONDS + 60))
    while ((SECONDS < deadline)); do
      again="$(pgrep -fx -- "$folder/tarvolin" | grep -vx "$first" | head -1)" && [[ -n "$again" ]] && break
      sleep 0.1
    done
    if [[ -n "$again" ]]; then
      echo "send and restart: uploaded, ended, started again as process $again"
      pid=$again
      main_window 120 1 || fail "the program started again shows no main window"
      helper_of "$pid"
      kill "$pid"
      ends - 60
    else
      fail "the program did not start again"
    fi
  else
    fail "no report dialog"
  fi
fi
exit $failed
