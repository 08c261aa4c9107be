#!/usr/bin/env bash
# The cursor the X server shows over the pages, read back through XFixes: in the manual (F1) and
# in an activity (Ctrl+O) the I-beam over text, the program's own hand over a link and the arrow
# beside the text; the arrow over the main window and the simulation too. A simulation is drawn
# first: the hourglass of its drawing must leave every window its own cursor.
#   page_cursors_test.sh PROGRAM CURSOR_PROBE
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 210 "$0" "$@"
source "$(dirname "$0")/page_helpers.sh"
source "$(dirname "$0")/simulation_helpers.sh"
export XDG_DATA_HOME="$work/data"
probe="$2"
e2e_start_installed "$1"
# An activity of two big lines, black text and a link, over a white page.
cat >"$folder/Activities/Cursors.htm" <<'EOF'
<html><body bgcolor="#FFFFFF" text="#000000">
<p style="font-size:40px">Waves</p>
<p style="font-size:40px"><a href="Phase.htm">Phase</a></p>
</body></html>
EOF

if ! e2e_wait_pixel 512 400 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
# New 2D with the dialog's first entries: the simulation takes the top left quarter of the
# client area, from (5, 53), its picture's background showing in the margin around the field;
# the pages stand right of it.
e2e_menu_item 60 55
e2e_wait_keyboard "2D Interference" || exit 1
xdotool key Return
if ! e2e_wait_pixel 8 56 "$e2e_background" 60; then echo "no simulation was drawn"; cat "$work/err"; exit 1; fi
xdotool mousemove 200 600

# The cursor shown now: arrow, ibeam (by the names cursor themes give them), link (the program's
# own hand, a 32 x 32 picture with its hot spot at 6,0, which has no name), or what the probe read.
cursor_now() {
  local name w h x y
  read -r name w h x y <<<"$("$probe")"
  case "$name" in
    left_ptr | default | arrow | top_left_arrow | left_arrow) echo arrow ;;
    ibeam | text | xterm) echo ibeam ;;
    -) [[ "$w $h $x $y" == "32 32 6 0" ]] && echo link || echo "a ${w}x$h picture with its hot spot at $x,$y" ;;
    *) echo "$name" ;;
  esac
}
# Moves the mouse to X Y and waits up to 30 s for the cursor KIND; 1, saying what shows over
# WHERE instead, if it never comes.
expect_cursor() {
  xdotool mousemove "$1" "$2"
  local now="" end=$((SECONDS + 30))
  while ((SECONDS < end)); do
    now="$(cursor_now)"
    [[ "$now" == "$3" ]] && return 0
    sleep 0.2
  done
  echo "over $4 at ($1, $2) the cursor is $now, not $3"
  return 1
}
# "X Y" on the screen of the first pixel of COLOUR within the part GEOMETRY (WxH+X+Y) of the
# last screenshot, two pixels further down (inside the letter); empty when there is none.
first_pixel() {
  local left="${2#*+}"
  local top="${left#*+}"
  left="${left%%+*}"
  # awk reads to the end: a reader that stopped at the first match would fail the pipe.
  convert "$work/shot.png" -crop "$2" +repage txt:- |
    awk -v c="$1" -v l="$left" -v t="$top" 'index(toupper($0), toupper(c)) && !found {
      split($1, p, "[,:]"); print p[1] + l, p[2] + t + 2; found = 1 }'
}
# Waits until the part GEOMETRY shows COLOUR; its first pixel then is in $at.
wait_colour() {
  at=""
  local end=$((SECONDS + 60))
  while ((SECONDS < end)); do
    e2e_shot && at="$(first_pixel "$1" "$2")" && [[ -n "$at" ]] && return 0
    sleep 0.3
  done
  return 1
}
failed=0

# The manual stands at (527, 55): its text is #202020, its contents links #0000FF. The page's
# text column runs from x = 544; beside the short contents links, at x = 960, is the page alone.
xdotool key F1
wait_colour "#0000FF" 440x500+540+90 || { echo "the manual showed no link"; cat "$work/err"; exit 1; }
link="$at"
wait_colour "#202020" 440x80+540+135 || { echo "the manual showed no text"; exit 1; }
text="$at"
read -r _ link_y <<<"$link"
expect_cursor $text ibeam "the manual's text" || failed=1
expect_cursor $link link "a link of the manual" || failed=1
expect_cursor 960 "$link_y" arrow "the manual beside its links" || failed=1
expect_cursor 300 600 arrow "the main window" || failed=1
expect_cursor 250 200 arrow "the simulation" || failed=1

e2e_open_activity Cursors.htm || exit 1
# The manual behind has links of the same blue: the activity's black text shows it painted. The
# text is looked for left of x = 975, where the manual's scroll bar shows its black arrow until the
# activity covers it.
wait_colour "#000000" 440x60+535+90 || { echo "the activity showed no text"; exit 1; }
text="$at"
wait_colour "#0000FF" 470x300+535+90 || { echo "the activity showed no link"; exit 1; }
link="$at"
expect_cursor $text ibeam "the activity's text" || failed=1
expect_cursor $link link "the activity's link" || failed=1
expect_cursor 770 400 arrow "the activity below its text" || failed=1
expect_cursor $text ibeam "the activity's text again" || failed=1

xdotool mousemove 200 600 click 1
e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
exit "$failed"
