#!/usr/bin/env bash
# A report sent in the background (SendFlags bits 7 and 1) tells its outcome in a box
# ("Information.") and holds the reporter's lock until the user answers it. Run 1: the main
# thread raises again while the box is up and waits for that lock: the box still answers Return
# (the waiting main thread keeps handing the window system's input on), then the second report
# follows with a box of its own. Run 2: the program is closed while the box is up: its end waits
# for the delivery, the box still answers, and the program ends. The mail server's port is
# closed, so each delivery fails at once and says so in its box.
# SHOTS, when given, is a folder that keeps the screenshots.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 420 "$0" "$@"
program="$1" zzdebug="$2" shots="${3:-}"
export XDG_DATA_HOME="$work/data"

closed_port="$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
"$zzdebug" --options-file "$work/options" DialogKind=0 LogFlags=0 TerminateButtonAction=0 SendFlags=130 \
  MailMethod=2 MailServer=127.0.0.1 MailServerPort="$closed_port" MailSender=reporter@school.example \
  MailRecipients=developers@school.example WebMethod=0
export TARVOLIN_TEST_REPORTER_OPTIONS="$work/options" TARVOLIN_TEST_RAISE=main

# outcome_box SECONDS: waits until an outcome box shows that is not $answered; its window in $box.
outcome_box() {
  local end=$((SECONDS + $1)) id
  box=""
  while ((SECONDS < end)); do
    for id in $(xdotool search --onlyvisible --name '^Information\.$' 2>/dev/null); do
      [[ " $answered " == *" $id "* ]] || { box="$id"; return 0; }
    done
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# box_gone: the box $box shows no more.
box_gone() { ! xdotool search --onlyvisible --name '^Information\.$' 2>/dev/null | grep -qx "$box"; }
# raised_twice: the program said twice that its main thread raises.
raised_twice() { (($(grep -c '^test raise begins' "$work/out") >= 2)); }
# main_gone: the main window $main shows no more.
main_gone() { ! xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$main"; }
program_ended() { ! kill -0 "$pid" 2>/dev/null; }
# answer_box NAME: Return on the box $box; 1, with NAME said, when the box stays.
answer_box() {
  xdotool windowactivate "$box" 2>/dev/null || true
  e2e_wait_focus "$box" 60 || true
  xdotool key Return
  if ! e2e_until 60 box_gone; then
    echo "$1: Return left the outcome box"
    return 1
  fi
  answered+=" $box"
  echo "$1: the outcome box answered Return"
}
# shot NAME: the screen once the box's part of it stands still, kept as NAME.png.
shot() {
  [[ -n "$shots" ]] || return 0
  local area
  area="$(xdotool getwindowgeometry --shell "$box" 2>/dev/null |
    awk -F= '{ v[$1] = $2 } END { print v["WIDTH"] "x" v["HEIGHT"] "+" v["X"] "+" v["Y"] }')" || true
  [[ "$area" == [0-9]*x[0-9]*+* ]] && e2e_wait_settled "$area" "" 30 || e2e_shot || true
  cp "$work/shot.png" "$shots/$1.png"
}

failed=0
answered=""

# Run 1: the main thread raises a second time, a second after the first report.
export TARVOLIN_TEST_RAISE_TIMES=2
e2e_start "$program"
unset TARVOLIN_TEST_RAISE_TIMES
if ! outcome_box 180; then
  echo "run 1: no outcome box"
  tail -20 "$work/err"
  exit 1
fi
# The second raise: the main thread now waits for the first delivery, which waits for the box.
if ! e2e_until 60 raised_twice; then
  echo "run 1: the main thread did not raise again"
  failed=1
fi
shot background-box-main-waiting
answer_box "run 1, first report" || failed=1
if outcome_box 120; then
  answer_box "run 1, second report" || failed=1
else
  echo "run 1: no outcome box of the second report"
  failed=1
fi
kill -0 "$pid" 2>/dev/null || { echo "run 1: the program ended"; failed=1; }
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""

# Run 2: the program is closed while the box is up.
answered=""
e2e_start "$program"
if ! outcome_box 180; then
  echo "run 2: no outcome box"
  tail -20 "$work/err"
  exit 1
fi
main="$(xdotool search --onlyvisible --name "^Tarvolin" 2>/dev/null | head -1)" || true
if [[ -z "$main" ]]; then
  echo "run 2: no main window beside the box"
  failed=1
else
  # A click into the main window, away from the box, gives it the keyboard for Alt+F4.
  xdotool mousemove 512 650 click 1
  e2e_wait_focus "$main" 60 || failed=1
  xdotool key alt+F4
  # The main window goes; the program's end waits for the delivery, whose box stays.
  e2e_until 60 main_gone || { echo "run 2: Alt+F4 left the main window"; failed=1; }
  box_gone && { echo "run 2: the box went with the main window"; failed=1; }
  shot background-box-program-ending
  answer_box "run 2" || failed=1
  if e2e_until 120 program_ended; then
    echo "run 2: the program ended after the box was answered"
  else
    echo "run 2: the program did not end"
    failed=1
  fi
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""
exit $failed
