#!/usr/bin/env bash
# A teacher without a mouse at hand: Ctrl+2, and in the 2D dialog Tab to the first radio group,
# Down for Intensity, Tab past Full Size to the second group, Down for Two Sides, Tab to OK and
# Return. The picture is the intensity with the sources on the middle row. Ctrl+M, Right on the
# separation slider and Return move the sources half a wavelength apart. A dialog opened from the
# menu bar and closed with Escape, Cancel or Alt+F4 leaves the bar as it was.
# E2E_SHOTS=folder keeps the screenshots.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 400 "$0" "$@"
source "$(dirname "$0")/simulation_helpers.sh"
program="$1"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
failed=0
keep() { [[ -z "${E2E_SHOTS:-}" ]] || cp "$work/shot.png" "$E2E_SHOTS/$1.png"; }
# The menu bar's Simulation item, with the mouse away from it.
bar_item() { convert "$work/shot.png" -crop 70x18+4+28 +repage -depth 8 rgb:- | md5sum; }
# Whether the bar shows now as it rests; a bar that only takes a moment to go dark is waited for.
bar_rests() { e2e_shot && [[ "$(bar_item)" == "$resting" ]]; }

e2e_start "$program"
if ! e2e_wait_pixel 512 400 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
xdotool mousemove 700 600
e2e_wait_settled 1024x768+0+0 "" 30 || true
resting="$(bar_item)"

# New 2D by keys: Wavelength has the focus; four Tabs reach Displacement, the checked button of
# the first group.
xdotool key ctrl+2
wait_window "2D Interference" || exit 1
xdotool key --delay 150 Tab Tab Tab Tab Down Tab Tab Down
e2e_shot
keep dialog
xdotool key --delay 150 Tab Return
e2e_find_simulation || exit 1
keep intensity
# Field 10 in from the sides and 20 from top and bottom; two sides put the sources on its middle
# row, D = 40 x 3 = 120 apart about its middle; intensity is brightest (254: #D6D6FE) midway.
ys=$(( (20 + ch - 20) / 2 ))
x1=$(( 10 + (cw - 20 - 120) / 2 ))
mx=$(( x1 + 60 ))
for point in "$x1 $ys #FF0000 source 1" "$((x1 + 120)) $ys #FF0000 source 2" "$mx $((ys - 60)) #D6D6FE midway"; do
  read -r x y colour what <<<"$point"
  seen="$(pixel $((ox + x)) $((oy + y)))"
  [[ "$seen" == "$colour" ]] || { echo "$what at ($x, $y): $seen, not $colour"; failed=1; }
done

# Change Parameters by keys: the separation slider has the focus; Right makes it 3.5 wavelengths,
# D = 140, and Return takes it.
# The dialog (no title, beside the simulation) takes the keyboard from the window that had it;
# Right goes to it once it stands painted.
before_focus="$(xdotool getwindowfocus 2>/dev/null)" || before_focus=""
xdotool key ctrl+m
parameters=""
parameters_focused() {
  parameters="$(xdotool getwindowfocus 2>/dev/null)" || parameters=""
  [[ -n "$parameters" && "$parameters" != "$before_focus" ]]
}
e2e_until 60 parameters_focused || parameters=""
area=1024x768+0+0
if [[ -n "$parameters" ]]; then
  read -r px py pw ph <<<"$(window_geometry "$parameters" 2>/dev/null)" && area="${pw}x${ph}+${px}+${py}"
fi
e2e_wait_settled "$area" "" 20 || true
keep parameters
xdotool key --delay 300 Right
e2e_wait_settled "$area" "" 20 || true
keep parameters_right
xdotool key Return
x1=$(( 10 + (cw - 20 - 140) / 2 ))
if ! e2e_wait_pixel $((ox + x1 + 140)) $((oy + ys)) "#FF0000" 60; then
  echo "Right and Return did not move the sources to 3.5 wavelengths"; failed=1
fi
[[ "$(pixel $((ox + x1)) $((oy + ys)))" == "#FF0000" ]] || { echo "source 1 is not at 3.5 wavelengths"; failed=1; }
keep separation

# Simulation > New 2D by the mouse, its dialog closed once with Escape and once with a click on
# Cancel: the bar is as it rests each time.
for close in "key Escape" "mousemove 638 504 click 1"; do
  e2e_menu_item 60 55
  wait_window "2D Interference" || failed=1
  xdotool mousemove 700 600
  sleep 0.5  # paces the move before the key or click that closes the dialog
  xdotool $close
  gone_window "2D Interference" || failed=1
  xdotool mousemove 700 600
  e2e_until 30 bar_rests || true
  [[ "$(bar_item)" == "$resting" ]] || { echo "the menu bar stays lit after $close closed a dialog"; failed=1; keep "after_${close%% *}"; }
done

# Animation > Create by the mouse, its dialog closed with Alt+F4: the Alt let go over the main
# window is no menu key of its own, and the bar stays as it rests.
e2e_animation_menu 140 55
wait_window "Animation Parameters" || failed=1
xdotool mousemove 700 600
xdotool key alt+F4
gone_window "Animation Parameters" || failed=1
e2e_until 30 bar_rests || true
keep after_alt_f4
[[ "$(bar_item)" == "$resting" ]] || { echo "the menu bar stays lit after Alt+F4 closed a dialog"; failed=1; }

e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
exit $failed
