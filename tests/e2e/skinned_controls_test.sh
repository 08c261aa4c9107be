#!/usr/bin/env bash
# A new user opens each of the seven dialogs under the first skin, Calm: the 2D and 3D parameter
# dialogs, Change Parameters, the animation dialog and maker, the player and the about box. In
# each, every skinned button, panel, edit and spin edit shows the top-left corner piece of its
# Calm look, and every slider Calm's thumb, as calm_corners.py reads them from calm.ini and
# controls.bmp. Along the way: 50 typed as the wavelength and Enter open the simulation, and a
# click on a spin edit's up button steps its value and moves the slider beside it.
# The dialogs' screenshots are kept in $E2E_SHOTS when that names a folder.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 740 "$0" "$@"
source "$(dirname "$0")/simulation_helpers.sh"
program="$1"
here="$(cd "$(dirname "$0")" && pwd)"
skin="$here/../../resources/skins/calm"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
failed=0

untitled_window() {  # the visible window whose size is within 30 px of W x H
  local end=$((SECONDS + 60))
  while ((SECONDS < end)); do
    for w in $(xdotool search --onlyvisible --name '^$' 2>/dev/null); do
      read -r _ _ ww wh <<<"$(window_geometry "$w")"
      if (( ww >= $1 && ww <= $1 + 30 && wh >= $2 && wh <= $2 + 40 )); then echo "$w"; return 0; fi
    done
    sleep 0.2
  done
  return 1
}
titled_window() { wait_window "$1" >/dev/null && xdotool search --onlyvisible --name "^$1\$" | head -1; }

# Calm's frame puts the client area 4 px right of the window's left and 28 px below its top
# (its clientrect 4,28,...).
cx=4 cy=28
# Checks the counts calm_corners.py gives for the window against "button=N panel=N edit=N
# slider=N" (the slider rectangles, in client coordinates, follow); keeps the thumbs' places.
thumbs=""
expect_corners() {
  local window="$1" label="$2" expected="$3"
  shift 3
  local x y w h sliders=() s found
  read -r x y w h <<<"$(window_geometry "$window")"
  for s in "$@"; do
    IFS=, read -r sl st sw sh <<<"$s"
    sliders+=("$((sl + cx)),$((st + cy)),$sw,$sh")
  done
  xdotool mousemove 1020 760  # no button hot
  # The dialog is read once it stands painted and shows what is expected; a busy machine paints
  # it slowly, so it is looked at again until then, 30 s at most.
  local end=$((SECONDS + 30))
  while :; do
    e2e_wait_settled "${w}x${h}+${x}+${y}" "" 20 || true
    found="$(python3 "$here/calm_corners.py" "$skin" "$work/shot.png" "${w}x${h}+${x}+${y}" "${sliders[@]}")"
    [[ "${found% thumbs=*}" != "$expected" && SECONDS -lt end ]] || break
    sleep 0.5
  done
  [[ -n "${E2E_SHOTS:-}" && -d "${E2E_SHOTS}" ]] && cp "$work/shot.png" "$E2E_SHOTS/calm-$label.png"
  thumbs="${found##*thumbs=}"
  if [[ "${found% thumbs=*}" != "$expected" ]]; then
    echo "$label: $found, expected $expected"; failed=1
  fi
}

e2e_start "$program"
if ! e2e_wait_pixel 512 400 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
e2e_wait_settled 1024x768+0+0 "" 30 || true

# New 2D: three panels, two buttons, four edits; the wavelength's text starts selected.
xdotool mousemove 512 720 click 1
xdotool key ctrl+2
if dialog="$(titled_window '2D Interference')"; then
  expect_corners "$dialog" 2d "button=2 panel=3 edit=4 slider=0"
  xdotool type 50
  xdotool key Return
  gone_window '2D Interference' || failed=1
  # The simulation's picture background fills a window of its own.
  origin="" end=$((SECONDS + 90))
  while ((SECONDS < end)); do
    sleep 0.3
    e2e_shot || continue
    origin="$(convert "$work/shot.png" -depth 8 txt:- | grep -m1 "$e2e_background" || true)"
    [[ -n "$origin" ]] && break
  done
  [[ -n "$origin" ]] || { echo "50 and Enter opened no simulation"; failed=1; }
else
  echo "Ctrl+2 showed no 2D dialog"; failed=1
fi

# New 3D: one panel, two buttons, three edits.
xdotool key ctrl+3
if dialog="$(titled_window '3D Interference')"; then
  expect_corners "$dialog" 3d "button=2 panel=1 edit=3 slider=0"
  xdotool key Escape
  gone_window '3D Interference' || failed=1
else
  echo "Ctrl+3 showed no 3D dialog"; failed=1
fi

# Change Parameters (no title, client 362 x 179): three sliders (150 x 33 at x 116, y 8, 48 and
# 88), three spin edits (their corners count with the edits') and two buttons. Phase 1's spin
# edit (80 x 21 at (274, 54)) has its up button at x 63..78, y 2..10: Calm's 64-px look puts it
# at 47..62, and the 16 px more move it right.
xdotool key ctrl+m
if dialog="$(untitled_window 362 179)"; then
  expect_corners "$dialog" change "button=2 panel=0 edit=3 slider=3" 116,8,150,33 116,48,150,33 116,88,150,33
  before="$(cut -d, -f2 <<<"$thumbs")"
  read -r x y _ _ <<<"$(window_geometry "$dialog")"
  e2e_shot
  spin_text() { convert "$work/shot.png" -crop "40x15+$((x + cx + 278))+$((y + cy + 57))" +repage -depth 8 rgb:- | md5sum; }
  stepped() { e2e_shot && [[ "$(spin_text)" != "$text_before" ]]; }
  text_before="$(spin_text)"
  xdotool mousemove $((x + cx + 274 + 70)) $((y + cy + 54 + 6)) click 1
  # The dialog is read again once the click has stepped the value.
  e2e_until 30 stepped || true
  expect_corners "$dialog" change-stepped "button=2 panel=0 edit=3 slider=3" 116,8,150,33 116,48,150,33 116,88,150,33
  after="$(cut -d, -f2 <<<"$thumbs")"
  text_after="$(spin_text)"
  # 15 of 0..360 moves the thumb right by a few pixels.
  if (( before < 0 || after <= before )); then echo "the up click moved Phase 1's thumb from $before to $after"; failed=1; fi
  if [[ "$text_before" == "$text_after" ]]; then echo "the up click left the spin edit's text as it was"; failed=1; fi
  xdotool key Escape
  shown() { xdotool search --onlyvisible --name '^$' 2>/dev/null | grep -qx "$dialog"; }
  e2e_until 60 eval '! shown' || true
else
  echo "Ctrl+M showed no Change Parameters dialog"; failed=1
fi

# Animation > Create: the dialog (three panels, two buttons, four edits), then the maker (one
# button, two edits) with a small frame size, Start and a name.
e2e_animation_menu 130 56
if dialog="$(titled_window 'Animation Parameters')"; then
  expect_corners "$dialog" animation "button=2 panel=3 edit=4 slider=0"
  xdotool key Return
  if maker="$(titled_window 'Create Animation')"; then
    expect_corners "$maker" maker "button=1 panel=0 edit=2 slider=0"
    xdotool key shift+Tab
    e2e_retype 120
    xdotool key shift+Tab
    e2e_retype 160
    xdotool key Tab Tab space
    if wait_window "Save Animation"; then
      xdotool type --delay 50 "wave"
      xdotool key Return
    fi
    e2e_wait_file "$work/data/Dravik/Kestrund/Animations/wave.asi" 60 || { echo "no animation was saved"; failed=1; }
    gone_window "Create Animation" || failed=1
  else
    echo "no animation maker showed"; failed=1
  fi
else
  echo "Animation > Create showed no dialog"; failed=1
fi

# Animation > Open: the player (three buttons, one spin edit).
e2e_animation_menu 127 77
if wait_window "Open Animation"; then
  xdotool type --delay 50 "wave.asi"
  xdotool key Return
  if player="$(titled_window 'View Animation wave.asi')"; then
    expect_corners "$player" player "button=3 panel=0 edit=1 slider=0"
    # Close: with 160 x 120 frames the player's client is 350 wide and Close is 75 x 25 at (229, 199).
    read -r x y _ _ <<<"$(window_geometry "$player")"
    xdotool mousemove $((x + cx + 229 + 37)) $((y + cy + 199 + 12)) click 1
    gone_window 'View Animation wave.asi' || failed=1
  else
    echo "no player showed"; failed=1
  fi
else
  echo "Animation > Open showed no file dialog"; failed=1
fi

# Help > About: one panel, one button; Return presses OK.
e2e_open_menu 256 38 || failed=1
xdotool key Up Return
if about="$(titled_window 'About Tarvolin')"; then
  expect_corners "$about" about "button=1 panel=1 edit=0 slider=0"
  xdotool key Return
  gone_window 'About Tarvolin' || failed=1
else
  echo "the about box never showed"; failed=1
fi

xdotool mousemove 512 400
e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
[[ $failed == 0 ]] && echo "1 passed, 0 failed"
exit $failed
