#!/usr/bin/env bash
# The reporter with the options the program ships with (its classic dialog) where the main thread
# stays healthy, on a 1024x768 screen; each run starts the program in a home and a temporary
# folder of its own.
#   A real SIGSEGV sent (tgkill) to one of the picture workers after New 2D: the dialog, shown by
#     the program itself, stays up while nobody answers for 45 s and the program lives on; Return
#     then ends the program by SIGSEGV. The report names the worker as the exception thread, and
#     the fault address, which lies in the C library, heads its group.
#   A main thread that spins for 5 s, reported as frozen after 3 s (its dialog shown by the
#     reporter's helper) and answered with Escape: once the main thread is back, Alt+F4 ends the
#     program, and its log holds no leak report.
#   A raise in the main thread once the main window shows, its dialog answered with Escape: the
#     main thread goes on, Alt+F4 ends the program, and its log holds no leak report (what the
#     window system made at the start stays held, also where its tables grew during the report).
# After each run nothing of the program is left in its temporary folder, nor beside its log.
# SHOTS, when given, is a folder that keeps the screenshots.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 540 "$0" "$@"
source "$(dirname "$0")/simulation_helpers.sh"
program="$1" zzdebug="$2" shots="${3:-}"
folder="$work/program"
mkdir -p "$folder"
cp "$program" "$folder/tarvolin"
log="$folder/tarvolin.elf"
failed=0
fail() { echo "$run: $*"; failed=1; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
title='Error occurred'

# start NAME [VARIABLE=value...]: the program in a new home and temporary folder, until its main
# window is painted.
start() {
  run="$1"
  shift
  rm -f "$log"
  home="$work/home-$run" tmp="$work/tmp-$run"
  mkdir -p "$home" "$tmp"
  # The window system's runtime folder is the home's: the temporary folder holds the program's alone.
  mkdir -p -m 0700 "$home/runtime"
  env HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$tmp" "$@" \
    "$folder/tarvolin" >"$work/out" 2>"$work/err" &
  pid=$!
  e2e_wait_pixel 512 400 "$e2e_client" 120 && return 0
  fail "the main window never showed"
  tail -20 "$work/err"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  return 1
}

# dialog SECONDS: waits until the report dialog is on the screen; its window in $window.
dialog() {
  wait_window "$title" "$1" || return 1
  window="$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1)"
}

answer() {
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key "$1"
}

# ends STATUS SECONDS: the program ends with the status (any for "-") within the time; then
# whatever it started (its reporter's helper) has a few seconds more to end too.
ends() {
  local status=0 deadline=$(($(now_ms) + $2 * 1000))
  while [[ $(now_ms) -lt $deadline ]] && kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "still runs after $2 s"
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || status=$?
  [[ "$1" == - || "$status" == "$1" ]] || fail "ended with status $status, not $1"
  deadline=$(($(now_ms) + 10000))
  while [[ $(now_ms) -lt $deadline ]] && pgrep -f -- "^$folder/tarvolin --reporter-helper" >/dev/null; do sleep 0.1; done
  pid=""
}

# nothing_left: the run's temporary folder is empty and only the log stands beside the program.
nothing_left() {
  local left
  left="$(find "$tmp" -mindepth 1 2>/dev/null)"
  [[ -z "$left" ]] || fail "left in the temporary folder: $left"
  left="$(find "$folder" -mindepth 1 ! -name tarvolin ! -name tarvolin.elf 2>/dev/null)"
  [[ -z "$left" ]] || fail "left beside the log: $left"
}

# escape_and_exit: Escape on the dialog; once the main thread is back, Alt+F4 ends the program,
# and its log holds no leak report.
escape_and_exit() {
  local main
  main="$(xdotool search --onlyvisible --name '^Tarvolin 2\.2' 2>/dev/null | head -1)" || true
  answer Escape
  gone_window "$title" 60 || true
  # No window manager gives the keyboard back to the main window once the dialog has gone: a
  # click does, once the main thread is back and has taken it. Keys sent before then are lost.
  xdotool mousemove 512 400 click 1
  [[ -n "$main" ]] && e2e_wait_focus "$main" 60 || fail "the main window never took the keyboard back"
  if e2e_close_with_alt_f4; then
    ends 0 10
  else
    fail "Alt+F4 did not end the program"
    ends - 0
  fi
  ! grep -qa "Memory Leak" "$log" || fail "the log holds a leak report: $(grep -a -m3 "Memory Leak" "$log")"
}

shot() {
  e2e_shot
  [[ -z "$shots" ]] || cp "$work/shot.png" "$shots/$1.png"
}

# The threads of the program, one id a line.
threads() { ls "/proc/$pid/task" 2>/dev/null | sort; }

# 1. A picture worker takes a real SIGSEGV and the user leaves the dialog for 45 s.
if start worker-fault; then
  before="$(threads)"
  e2e_new_2d_simulation
  # The workers are the threads the first picture started.
  worker="$(comm -13 <(echo "$before") <(threads) | head -1)"
  if [[ -z "$worker" ]]; then
    fail "no thread was started for the picture"
  else
    # tgkill (system call 234 on x86-64) to that thread alone.
    python3 -c 'import ctypes, sys; sys.exit(ctypes.CDLL(None).syscall(234, int(sys.argv[1]), int(sys.argv[2]), 11))' \
      "$pid" "$worker"
    sent=$(now_ms)
    if dialog 60; then
      echo "worker fault: the dialog showed after $(($(now_ms) - sent)) ms"
      # Unanswered well past the 30 s a faulting thread used to wait: by the clock from the signal.
      while [[ $(($(now_ms) - sent)) -lt 45000 ]]; do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.5
      done
      kill -0 "$pid" 2>/dev/null || fail "the program died while the dialog waited"
      xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -qx "$window" ||
        fail "the dialog went away unanswered"
      shot worker-fault-dialog
      answer Return
      ends 139 30
      # The first group of the call stack is the worker's, marked as the exception thread, and
      # its first row is the fault address of item 2.2.
      address="$(grep -a -m1 '^  2\.2 Address' "$log" | sed 's/.*: *//;s/\r//')"
      header="$(grep -a -m1 'Thread: ID=' "$log" | tr -d '\r')"
      row="$(grep -a -A2 -m1 'Thread: ID=' "$log" | tail -1 | tr -d '\r')"
      [[ "$header" == "|*Exception Thread: ID=$worker;"* ]] || fail "the first group is \"$header\", not the worker $worker's"
      [[ -n "$address" && "$row" == "|$address|"* ]] || fail "the group's first row is \"$row\", not the address $address"
      echo "worker fault: $header"
    else
      fail "no report dialog"
      tail -20 "$work/err"
      kill -KILL "$pid" 2>/dev/null || true
      ends - 0
    fi
  fi
  nothing_left
fi

# 2. A freeze that ends, answered with Escape, then Alt+F4.
"$zzdebug" --options-file "$work/options" FreezeDetection=1 FreezeSeconds=3
if start freeze-exit TARVOLIN_TEST_REPORTER_OPTIONS="$work/options" TARVOLIN_TEST_FREEZE=5; then
  if dialog 60; then
    shot freeze-dialog
    escape_and_exit
    grep -qa "The application seems to be frozen" "$log" || fail "the log holds no freeze report"
  else
    fail "no freeze dialog"
    kill -KILL "$pid" 2>/dev/null || true
    ends - 0
  fi
  nothing_left
fi

# 3. A raise in the main thread, answered with Escape, then Alt+F4.
if start main-raise TARVOLIN_TEST_RAISE=main; then
  if dialog 60; then
    escape_and_exit
    grep -qa "A raise of a test run" "$log" || fail "the log holds no report of the raise"
  else
    fail "no report dialog"
    kill -KILL "$pid" 2>/dev/null || true
    ends - 0
  fi
  nothing_left
fi
exit $failed
