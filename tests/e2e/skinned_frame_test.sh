#!/usr/bin/env bash
# The skinned frame as a user meets it under Calm, the first skin. The main window's title bar
# shows the icon, the caption, minimize and close, and its cut top-left corner lets the desktop
# through. F1's manual comes in its own skinned frame: its maximize button fills the work area
# (the whole screen on Xvfb) less one pixel on every side, the same button restores it, and its
# minimize button leaves a caption strip at the screen's bottom-left. Under Glass, the skin with a
# layered border and glowing caption buttons, the manual casts a shadow under xcompmgr and the
# close button under the mouse glows; without a compositor there is neither.
# The screenshots are kept in $E2E_SHOTS when that names a folder.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 730 "$0" "$@"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
# The manual is read from the program's own folder: lay one out as the installation does.
folder="$work/program"
mkdir -p "$folder"
cp "$1" "$folder/tarvolin"
cp -r "$(dirname "$0")/../../resources/program/." "$folder/"
failed=0

keep() { [[ -n "${E2E_SHOTS:-}" && -d "${E2E_SHOTS}" ]] && cp "$work/shot.png" "$E2E_SHOTS/frame-$1.png" || true; }
# Waits until the window stands at "X Y WIDTH HEIGHT" and the screen has been repainted there
# (a screenshot of it then in $work/shot.png); 1 if it never does.
wait_geometry() {
  local end=$((SECONDS + 30))
  while ((SECONDS < end)); do
    if [[ "$(window_geometry "$1")" == "$2" ]]; then
      e2e_wait_settled 1024x768+0+0 "" 20 || true
      return 0
    fi
    sleep 0.2
  done
  return 1
}
# How many pixels of a rectangle "WxH+X+Y" of the last screenshot are not of the colour.
not_of() {
  convert "$work/shot.png" -crop "$1" -depth 8 txt:- | awk -v c="$2" 'NR > 1 && $0 !~ c { n++ } END { print n + 0 }'
}

e2e_start "$folder/tarvolin"
if ! e2e_wait_pixel 512 400 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
xdotool mousemove 512 400
e2e_wait_settled 1024x768+0+0 "" 30 || true
keep main
main="$(xdotool search --onlyvisible --name '^Tarvolin' | head -1)"
# Calm's mask cuts the window's top-left corner: (0,0), (2,0) and (0,2) show the bare black screen,
# (3,3) is the frame's blue.
for p in "0 0" "2 0" "0 2" "1 1"; do
  [[ "$(pixel $p)" == "#000000" ]] || { echo "the cut corner at ($p) shows $(pixel $p), not the desktop"; failed=1; }
done
[[ "$(pixel 3 3)" != "#000000" ]] || { echo "the frame is missing at (3, 3)"; failed=1; }
# The title bar: the icon (a white window with a dark title) at 27-40, the caption's white
# letters from x 42, and the minimize and close buttons' white glyphs near the right end. The
# bar's blue has no white of its own.
[[ "$(not_of 12x10+28+10 '#FFFFFF')" -lt 60 ]] || { echo "no icon at the title bar's left"; failed=1; }
[[ "$(pixel 42 6)" != "#FFFFFF" && "$(not_of 200x14+42+6 '#FFFFFF')" -lt 2800 ]] || { echo "no caption text"; failed=1; }
[[ "$(not_of 14x14+978+6 '#FFFFFF')" -lt 196 ]] || { echo "no minimize glyph"; failed=1; }
[[ "$(not_of 14x14+999+6 '#FFFFFF')" -lt 196 ]] || { echo "no close glyph"; failed=1; }
[[ "$(xdotool getwindowname "$main")" == "Tarvolin 2.2 - wave interference" ]] || { echo "the main window's caption is $(xdotool getwindowname "$main")"; failed=1; }

# F1: the manual at (527, 55), 492 x 604, in a frame of the skin: the same blue title bar as the
# main window's had while active.
main_bar="$(pixel 600 13)"
xdotool key F1
wait_window Manual || { echo "F1 opened no manual"; cat "$work/err"; exit 1; }
manual="$(xdotool search --onlyvisible --name '^Manual$' | head -1)"
wait_geometry "$manual" "527 55 492 604" || { echo "the manual stands at $(window_geometry "$manual")"; failed=1; }
# Its title bar is read once it is painted.
e2e_wait_pixel 600 68 "$main_bar" 30 || e2e_shot
keep manual
# The main window's left and right frame column, beside which the maximized manual stops.
edge_left="$(pixel 0 400)" edge_right="$(pixel 1023 400)"
[[ "$(pixel 600 68)" == "$main_bar" ]] || { echo "the manual's title bar is $(pixel 600 68), not the skin's $main_bar"; failed=1; }
# Its buttons from the right: close at x 1001, maximize at 980, minimize at 959 (13 below its top).
xdotool mousemove 980 68 click 1
if wait_geometry "$manual" "1 1 1022 766"; then
  keep maximized
  # The main window's edge still shows in the one pixel left on each side.
  [[ "$(pixel 0 400)" == "$edge_left" && "$(pixel 1023 400)" == "$edge_right" ]] || {
    echo "the maximized manual covers the screen's edge"; failed=1; }
  [[ "$(pixel 1 400)" != "$edge_left" ]] || { echo "the maximized manual does not start at x = 1"; failed=1; }
else
  echo "maximize left the manual at $(window_geometry "$manual")"; failed=1
fi
# The button, now restore, keeps its place from the right edge: 1023 - 39 = 984, 1 + 13 = 14.
xdotool mousemove 984 14 click 1
wait_geometry "$manual" "527 55 492 604" || { echo "restore left the manual at $(window_geometry "$manual")"; failed=1; }
e2e_shot
keep restored
xdotool mousemove 959 68 click 1
end=$((SECONDS + 30))
while ((SECONDS < end)); do
  read -r mx my mw mh <<<"$(window_geometry "$manual")"
  (( mh < 100 )) && break
  sleep 0.2
done
e2e_wait_settled 1024x768+0+0 "" 20 || true
keep minimized
# A caption strip: from the screen's left edge, its bottom on the screen's bottom, shorter than
# the title bar and its frame together.
if (( mx != 0 || my + mh != 768 || mh >= 40 || mw >= 400 )); then
  echo "the minimized manual is $mw x $mh at ($mx, $my), not a caption strip at the bottom-left"; failed=1
fi
[[ "$(pixel 40 $((my + mh / 2)))" != "$e2e_client" ]] || { echo "the strip does not show"; failed=1; }

xdotool mousemove 512 400 click 1
e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1

# Glass, the skin with a soft layered border, chosen as Change Skin leaves it in the registry.
# Without a compositor the manual has no border: 2 pixels below it the workspace shows as it does
# left of it in the same row. Under xcompmgr the border's shadow darkens that pixel, and the
# windows keep their own colours (the workspace left of the manual as without a compositor).
mkdir -p "$work/config/tarvolin"
cat >"$work/config/tarvolin/registry" <<'REG'
tarvolin registry 1
[]
[SoftWare]
[SoftWare\Vintrask]
[SoftWare\Vintrask\Tarvolin]
[SoftWare\Vintrask\Tarvolin\Skin]
s Index=5
end
REG
# Glass gives its caption buttons a glow: a ring reaching 6 pixels around the button under the
# mouse. The main window's close button stands at (997, 5)-(1016, 24): 19 square, the frame's
# buttons area ending 8 pixels from the window's right edge. Counts the pixels of that ring (the
# part on the screen) that differ between the shot before and the shot while the mouse is on it.
ring_changes() {
  local n=0 band count
  for band in 6x19+991+5 6x19+1016+5 31x5+991+0 31x6+991+24; do
    count="$(compare -metric AE "$1[$band]" "$2[$band]" null: 2>&1 >/dev/null | grep -o '^[0-9]*' || true)"
    n=$((n + ${count:-0}))
  done
  echo "$n"
}
glass_manual() {
  e2e_start "$folder/tarvolin"
  local end=$((SECONDS + 90))
  while ((SECONDS < end)); do e2e_shot && [[ "$(pixel 512 400)" != "#000000" ]] && break; sleep 0.2; done
  e2e_wait_settled 1024x768+0+0 "" 30 || true
  xdotool mousemove 200 400 click 1
  e2e_wait_settled 1024x768+0+0 "" 20 || true
  cp "$work/shot.png" "$work/away.png"
  xdotool mousemove 1006 14
  # The glow comes once the program has taken the move: looked for until it shows, 30 s at
  # most; where none is to come (without a compositor) the screen is watched for 10 s.
  end=$((SECONDS + 10))
  [[ "$1" == plain ]] || end=$((SECONDS + 30))
  while :; do
    e2e_shot
    ring="$(ring_changes "$work/away.png" "$work/shot.png")"
    ((ring <= 150 && SECONDS < end)) || break
    sleep 0.3
  done
  keep "glass-glow-$1"
  xdotool mousemove 200 400
  sleep 0.5  # paces the move before the key
  xdotool key F1
  wait_window Manual || { echo "F1 opened no manual ($1)"; cat "$work/err"; return 1; }
  wait_geometry "$(xdotool search --onlyvisible --name '^Manual$' | head -1)" "527 55 492 604" || true
  # Under a compositor the shadow comes once it has drawn the new window: looked for until it
  # shows, for 40 s at most; without one the settled frame is looked at once.
  local until_shadow=$((SECONDS + 40))
  while :; do
    e2e_shot
    below="$(pixel 700 661)" beside="$(pixel 400 661)"
    [[ "$1" == composited ]] && (($(sum "$below") + 30 >= $(sum "$beside") && SECONDS < until_shadow)) || break
    sleep 0.5
  done
  keep "glass-$1"
  xdotool mousemove 200 400 click 1
  e2e_close_with_alt_f4 || return 1
  e2e_finish
}
sum() { local h="${1#\#}"; echo $((16#${h:0:2} + 16#${h:2:2} + 16#${h:4:2})); }
if glass_manual plain; then
  plain_beside="$beside"
  [[ "$beside" != "$e2e_client" ]] || { echo "the program did not start in Glass"; failed=1; }
  [[ "$below" == "$beside" ]] || { echo "without a compositor the manual has a border ($below beside $beside)"; failed=1; }
  (( ring < 5 )) || { echo "without a compositor $ring pixels around the close button changed under the mouse"; failed=1; }
  xcompmgr >/dev/null 2>&1 &
  compositor=$!
  sleep 1  # the compositor takes the screen; the glow and shadow are then waited for by the clock
  if glass_manual composited; then
    [[ "$beside" == "$plain_beside" ]] || { echo "under xcompmgr the workspace shows $beside, not $plain_beside"; failed=1; }
    (( $(sum "$below") + 30 < $(sum "$beside") )) || { echo "under xcompmgr no shadow below the manual ($below beside $beside)"; failed=1; }
    (( ring > 150 )) || { echo "under xcompmgr no glow around the close button ($ring pixels changed)"; failed=1; }
  else
    failed=1
  fi
  kill "$compositor" 2>/dev/null || true
else
  failed=1
fi
[[ $failed == 0 ]] && echo "1 passed, 0 failed"
exit $failed
