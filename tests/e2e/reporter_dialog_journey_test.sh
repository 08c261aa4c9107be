#!/usr/bin/env bash
# The classic report dialog in the real program: a raise in the main thread once the main window
# shows brings up the dialog (a web method is set, so it offers sending and asks for an address)
# with its white banner framed in black and the error sign at (372, 9) of its client area; the
# address typed there, Don't Send, lands in the per-user file for the next report, and the log
# holds the report with it. Then the detailed dialog of a raise in a worker thread: Details
# shows the tab control, Escape closes it, and the log holds the report and the per-user file
# the expanded dialog's geometry. SHOTS, when given, is a folder that keeps the screenshots.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 470 "$0" "$@"
program="$1" zzdebug="$2" shots="${3:-}"
export XDG_DATA_HOME="$work/data"
"$zzdebug" --options-file "$work/options" DialogKind=2 WebMethod=1 LogFlags=0 TerminateButtonAction=0 \
  LogFolder="$work/logs"
export TARVOLIN_TEST_REPORTER_OPTIONS="$work/options" TARVOLIN_TEST_RAISE=main
e2e_start "$program"
# The report dialog, looked for by its title; the program with the sanitizers starts slowly on a
# busy machine.
report_dialog() {  # report_dialog WHAT: sets $window
  local deadline=$((SECONDS + 150))
  while ((SECONDS < deadline)); do
    window="$(xdotool search --onlyvisible --name '^Error occurred$' 2>/dev/null | head -1)" || true
    [[ -z "$window" ]] || return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  echo "no $1"; cat "$work/err"; return 1
}
# dialog_gone SECONDS: waits until no report dialog shows; 1 if one still does.
dialog_gone() {
  local deadline=$((SECONDS + $1))
  while ((SECONDS < deadline)); do
    xdotool search --onlyvisible --name '^Error occurred$' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  ! xdotool search --onlyvisible --name '^Error occurred$' >/dev/null 2>&1
}
report_dialog "report dialog" || exit 1
# The dialog paints a moment after it shows: the screen is read again until the banner and the
# sign are there, for 60 s at the most (a screenshot alone takes seconds on a busy machine).
check() {  # check NAME X Y COLOUR (client coordinates)
  local got
  got="$(pixel $(($left + $2)) $(($top + $3)))"
  if [[ "$got" != "$4" ]]; then wrong+="$1 at ($2, $3): $got, not $4"$'\n'; fi
}
deadline=$((SECONDS + 60))
while :; do
  wrong=""
  eval "$(xdotool getwindowgeometry --shell "$window")"
  e2e_shot
  # The client area's origin: the first black pixel of the banner's frame below and right of the
  # window's corner, with white inside it.
  convert "$work/shot.png" -crop "40x60+$X+$Y" -depth 8 txt:- >"$work/corner.txt"
  cx="" cy=""
  read -r cx cy < <(awk -F'[ ,:]+' '/#000000/ {print $1, $2; exit}' "$work/corner.txt") || true
  if [[ -z "$cx" ]]; then
    wrong="no black banner frame near the window's corner"$'\n'
  else
    left=$((X + cx)) top=$((Y + cy))
    check "banner frame, top right" 412 0 "#000000"
    check "banner frame, bottom left" 0 50 "#000000"
    check "white banner, left" 5 5 "#FFFFFF"
    check "white banner, right" 405 45 "#FFFFFF"
    check "below the banner: the dialog's face" 200 55 "#D4D0C8"
    # The sign's 32 x 32 picture: its corner colour (magenta) is left out, so its first column
    # shows the banner on row 16; the dark red rim starts in its second column.
    check "error sign: first column left out" 372 25 "#FFFFFF"
    check "error sign: dark red rim" 373 25 "#800000"
    check "error sign: red" 378 25 "#D62020"
    check "error sign: white cross" 382 19 "#FFFFFF"
  fi
  if [[ -z "$wrong" ]] || ((SECONDS >= deadline)); then break; fi
  sleep 0.5
done
failed=0
[[ -z "$wrong" ]] || { printf '%s' "$wrong"; failed=1; }
[[ -n "$cx" ]] || exit 1
e2e_wait_focus "$window" 60 || exit 1
# The address field has the focus; Tab, Tab reaches Don't Send.
xdotool type --delay 20 "teacher@school.example"
xdotool key Tab Tab Return
dialog_gone 60 || { echo "the dialog stayed"; failed=1; }
ini="$work/data/ZuroriZod/ZuroriZod.ini"
# The program writes the file after the dialog has gone.
e2e_wait_lines "$ini" 60 '^Email=teacher@school.example' || { echo "no address in $ini"; failed=1; }
# The log of the run: the report with the address as item 3.3.
logged() {  # logged PATTERN: a log of the run holds it within 60 s
  local deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    grep -rlsa -- "$1" "$work/logs" | head -1 | grep -q . && return 0
    sleep 0.1
  done
  grep -rlsa -- "$1" "$work/logs" | head -1 | grep -q .
}
logged '3.3 .*: teacher@school.example' ||
  { echo "no report with the address in a log"; find "$work" -name '*.elf'; failed=1; }
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""
[[ -z "$shots" ]] || cp "$work/shot.png" "$shots/classic-dialog.png"

# Run 2: the detailed dialog of a raise in a worker thread.
rm -rf "$work/logs"
"$zzdebug" --options-file "$work/options" DialogKind=3 WebMethod=1 TerminateButtonAction=0 LogFolder="$work/logs"
export TARVOLIN_TEST_RAISE=thread
e2e_start "$program"
report_dialog "detailed dialog" || exit 1
# Keys sent before the dialog has the keyboard would go to the main window.
e2e_wait_focus "$window" 60 || exit 1
eval "$(xdotool getwindowgeometry --shell "$window")"
compact_width=$WIDTH
e2e_shot
[[ -z "$shots" ]] || cp "$work/shot.png" "$shots/detailed-compact.png"
# OK has the focus; Tab reaches Details, Space presses it. The sizeable frame may come with a
# new native window: it is looked for again by its title.
xdotool key Tab space
# Laying out and painting the six pages takes a while on a loaded machine.
deadline=$((SECONDS + 60))
while ((SECONDS < deadline)); do
  window="$(xdotool search --onlyvisible --name '^Error occurred$' 2>/dev/null | head -1)" || true
  if [[ -n "$window" ]] && eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)" &&
     [[ "$WIDTH" != "$compact_width" ]]; then break; fi
  sleep 0.1
done
# Escape goes to the expanded dialog once it has the keyboard.
e2e_wait_focus "$window" 60 || failed=1
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "expanded: $WIDTH x $HEIGHT at ($X, $Y)"
e2e_shot
[[ -z "$shots" ]] || cp "$work/shot.png" "$shots/detailed-expanded.png"
# The default outer size 745 x 468 and the check row (send and screenshot boxes, 34 pixels).
[[ "$WIDTH" -ge 735 && "$WIDTH" -le 745 ]] || { echo "expanded width $WIDTH, not about 745"; failed=1; }
xdotool key Escape
dialog_gone 60 || { echo "Escape left the detailed dialog"; failed=1; }
logged 'A raise of a test run' || { echo "no report of the worker thread's raise in a log"; failed=1; }
# The geometry goes in key by key, each saving the file, after the dialog has gone; the state is
# the last of them.
e2e_wait_lines "$ini" 60 '^\[Coordinates\]' '^Width=745' '^Height=' '^Left=' '^Top=' '^WindowsState=1' ||
  { echo "no geometry in $ini"; failed=1; }
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""
exit $failed
