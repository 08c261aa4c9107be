#!/usr/bin/env bash
# A teacher makes an animation and plays it: Animation > Create..., the dialog's first entries
# (Return presses OK), a small frame size typed into the maker, Start, a name typed into the save
# dialog; then Animation > Open..., the file chosen, Play (the picture changes from frame to
# frame), Stop (it stands still), Close.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 210 "$0" "$@"
source "$(dirname "$0")/simulation_helpers.sh"
program="$1"
export XDG_DATA_HOME="$work/data"
e2e_start "$program"

if ! e2e_wait_pixel 512 400 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi

# Create: the dialog, then the maker with its Start button focused; Height and Width are the two
# edits before it.
e2e_animation_menu 130 56
wait_window "Animation Parameters"
xdotool key Return
wait_window "Create Animation"
xdotool key shift+Tab
e2e_retype 120
xdotool key shift+Tab
e2e_retype 160
xdotool key Tab Tab space
wait_window "Save Animation"
xdotool type --delay 50 "wave"
xdotool key Return
file="$work/data/Dravik/Kestrund/Animations/wave.asi"
if ! e2e_wait_file "$file" 60; then echo "no animation file was saved"; cat "$work/err"; exit 1; fi
gone_window "Create Animation"

failed=0
# An 8-bit BMP of 21 frames of 160 x 120 (rows padded to 4 bytes, 256 colours).
read -r magic <<<"$(head -c 2 "$file")"
read -r width height <<<"$(od -An -tu4 -j18 -N8 "$file")"
read -r bits <<<"$(od -An -tu2 -j28 -N2 "$file")"
if [[ "$magic" != BM || "$width $height $bits" != "3360 120 8" ]]; then
  echo "the file is '$magic' $width x $height at $bits bits, expected BM 3360 x 120 at 8"; failed=1
fi
if [[ "$(stat -c %s "$file")" != $((54 + 1024 + 3360 * 120)) ]]; then echo "the file has the wrong size"; failed=1; fi

# Open: the player, its Play button focused.
e2e_animation_menu 127 77
wait_window "Open Animation"
xdotool type --delay 50 "wave.asi"
xdotool key Return
wait_window "View Animation wave.asi"
xdotool key space
xdotool mousemove 1000 10

# The picture: the only pixels of the strip's blue-grey ramp (green = red, blue 40 above) on the
# screen; the player stands in the middle of it.
box="" end=$((SECONDS + 60))
while ((SECONDS < end)); do
  sleep 0.3
  e2e_shot || continue
  box="$(convert "$work/shot.png" -crop 500x500+262+134 -depth 8 txt:- | awk -F'[,:() ]+' '
    NR > 1 && $3 == $4 && $5 == $3 + 40 {
      x = $1 + 262; y = $2 + 134
      if (n++ == 0 || x < l) l = x; if (x > r) r = x; if (n == 1 || y < t) t = y; if (y > b) b = y }
    END { if (n) print l, t, r, b }')"
  [[ -n "$box" ]] && break
done
if [[ -z "$box" ]]; then echo "the player shows no frame"; cat "$work/err"; exit 1; fi
read -r bl bt br bb <<<"$box"
crop() { e2e_shot && convert "$work/shot.png" -crop "160x120+$bl+$bt" "$work/$1.png"; }
differ() { ! compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>/dev/null; }

# Playing: of three pictures a fifth of a second apart, at least two differ.
crop p1; sleep 0.2; crop p2; sleep 0.2; crop p3
if ! differ p1 p2 && ! differ p2 p3; then echo "the picture does not change while playing"; failed=1; fi

# Stop and Close: the buttons' places follow from the picture's (client 350 wide, picture at
# (95, 20), Stop at (137, 199) and Close at (229, 199), 75 x 25).
xdotool mousemove $((bl + 79)) $((bt + 191)) click 1
# Stop taken, the picture stands: two looks in a row agree. Then two looks apart must agree too.
e2e_wait_settled "160x120+$bl+$bt" "" 30 || true
crop s1; sleep 0.4; crop s2
if differ s1 s2; then echo "the picture still changes after Stop"; failed=1; fi
xdotool mousemove $((bl + 171)) $((bt + 191)) click 1
gone_window "View Animation wave.asi" || failed=1

e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
exit $failed
