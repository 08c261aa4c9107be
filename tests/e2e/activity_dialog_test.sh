#!/usr/bin/env bash
# A teacher has a 2D simulation and the manual up and opens an activity: Ctrl+O shows the skinned
# open dialog in front of the manual (which stays on top of the main window) and over the
# simulation, in the Activities folder with its pages; a double click on a page opens it in the
# activity window, and the simulation beneath the dialog gets no measurement from the double
# click. Screenshots of the dialog and of the opened page are kept in $E2E_SHOTS when that names
# a folder.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 270 "$0" "$@"
source "$(dirname "$0")/simulation_helpers.sh"
export XDG_DATA_HOME="$work/data"
# The program reads its pages from its own folder: lay one out as the installation does.
e2e_start_installed "$1"

keep_shot() {
  [[ -n "${E2E_SHOTS:-}" && -d "${E2E_SHOTS}" ]] && cp "$work/shot.png" "$E2E_SHOTS/$1.png" || true
}

if ! e2e_wait_pixel 512 400 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
e2e_new_2d_simulation || exit 1
echo "simulation client at $ox,$oy size ${cw}x$ch"
# The simulation's picture, left of the manual; the mouse rests where no hint comes up.
simulation() { convert "$work/shot.png" -crop "$((cw < 520 - ox ? cw : 520 - ox))x$ch+$ox+$oy" -depth 8 rgb:- | md5sum | cut -c1-32; }
rest_mouse() { xdotool mousemove 1000 740; }
rest_mouse

# The manual stands at (527, 55), 492 pixels wide, 604 high; its text is black on white.
# `area` fingerprints a part of the screen that the manual covers.
area() { convert "$work/shot.png" -crop 160x200+560+300 -depth 8 gray:- | md5sum | cut -c1-32; }
ink() { convert "$work/shot.png" -crop 440x440+550+100 -threshold 50% -negate -format "%[fx:mean]" info:; }
failed=0

xdotool key F1
shown=0 end=$((SECONDS + 60))
while ((SECONDS < end)); do
  e2e_shot && awk -v m="$(ink)" 'BEGIN { exit !(m > 0.01 && m < 0.5) }' && { shown=1; break; }
  sleep 0.3
done
[[ $shown == 1 ]] || { echo "the manual never showed its text"; cat "$work/err"; exit 1; }
e2e_wait_settled 160x200+560+300 "" 20 || { echo "the manual never stood still"; exit 1; }
manual="$(area)" manual_area="$(e2e_area 160x200+560+300)"
picture="$(simulation)"

title="Open Activity"
xdotool key ctrl+o
wait_window "$title" || { cat "$work/err"; exit 1; }
# The dialog painted over the part of the manual it covers.
e2e_wait_settled 160x200+560+300 "$manual_area" 20 || true
keep_shot activity-dialog
dialog="$(xdotool search --onlyvisible --name "^$title\$" | head -1)"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
echo "dialog at $X,$Y size ${WIDTH}x$HEIGHT"
# The dialog (450 x 290 inside its frame, in the middle of the screen) reaches over the manual's
# left part: where both lie, the dialog must show, not the manual.
if (( X + WIDTH <= 560 + 160 || Y > 300 )); then echo "the dialog does not reach over the manual"; failed=1; fi
if [[ "$(area)" == "$manual" ]]; then echo "the dialog opened behind the manual"; failed=1; fi

# The list shows the folder "pictures" first, then the pages by name; the second row,
# IntensityDisplacement.htm, stands 81 pixels below the window's top and 99 right of its left.
# The row is clicked once it shows its name: dark text on the list's light face.
row="" end=$((SECONDS + 60))
while ((SECONDS < end)); do
  e2e_shot
  row="$(convert "$work/shot.png" -crop "150x12+$((X + 60))+$((Y + 75))" -colorspace gray -threshold 50% -negate \
    -format "%[fx:mean]" info:)"
  awk -v m="$row" 'BEGIN { exit !(m > 0.02 && m < 0.6) }' && break
  sleep 0.2
done
xdotool mousemove $((X + 99)) $((Y + 81))
sleep 0.3
if (( X + 99 < ox || X + 99 >= ox + cw || Y + 81 < oy || Y + 81 >= oy + ch )); then
  echo "the page's row does not lie over the simulation"; failed=1
fi
xdotool click --repeat 2 --delay 80 1
rest_mouse
gone_window "$title" || { echo "a double click on the page did not close the dialog"; failed=1; }
if ! wait_window "IntensityDisplacement.htm"; then
  echo "the page did not open in the activity window"; cat "$work/err"; failed=1
fi
# The page painted over the manual's part.
e2e_wait_settled 160x200+560+300 "$manual_area" 20 || true
keep_shot activity-opened
if [[ "$(area)" == "$manual" ]]; then echo "the activity did not show in front of the manual"; failed=1; fi
# The simulation shows its picture as before the dialog: no line of a measurement.
same=0 end=$((SECONDS + 20))
while ((SECONDS < end)); do
  e2e_shot && [[ "$(simulation)" == "$picture" ]] && { same=1; break; }
  sleep 0.2
done
[[ $same == 1 ]] || { echo "the double click reached the simulation beneath the dialog"; failed=1; }

# Back to the main window, below the simulation, for Alt+F4.
xdotool mousemove 200 600 click 1
e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
exit $failed
