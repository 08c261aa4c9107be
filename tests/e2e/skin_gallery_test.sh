#!/usr/bin/env bash
# The gallery of skinned controls under Calm, used as a user would with xdotool: pressing on the
# combo box's button, dragging to the third row of the list that opens and releasing there
# chooses Blue; a click on the edit's push button reports it; the Escape that closes the edit's
# context menu leaves the form's cancel button alone, the next one presses it; after a click on a row the wheel
# scrolls the list box; dragging the status bar's grip by 40 x 30 grows the window by just that.
#   skin_gallery_test.sh GALLERY_PROBE CALM_INI
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 800x600 120 "$0" "$@"
e2e_start "$1" "$2"

e2e_wait_for "^ready" 60
read -r -a ready < <(grep "^ready" "$work/out")
# ready window X Y W H combo X Y W H list X Y W H status X Y W H edit X Y W H button X Y, the
# edit's client origin and the button's place in the edit's window (the frame's client offset
# is 2 in Calm).
cx=${ready[7]} cy=${ready[8]} cw=${ready[9]} ch=${ready[10]}
lx=${ready[12]} ly=${ready[13]} lw=${ready[14]} lh=${ready[15]}
sx=${ready[17]} sy=${ready[18]} sw=${ready[19]} sh=${ready[20]}
ex=${ready[22]} ey=${ready[23]} bx=${ready[27]} by=${ready[28]}
failed=0
e2e_shot
cp "$work/shot.png" "${GALLERY_SHOT:-/dev/null}" 2>/dev/null || true

# The combo box: press on its button, drag into the list, release on the third row.
xdotool mousemove $((cx + cw - 8)) $((cy + ch / 2))
sleep 0.3
xdotool mousedown 1
e2e_wait_for "^dropped" 30
read -r _ dx dy _ _ _ row < <(grep "^dropped" "$work/out" | tail -1)
for step in 1 2 3; do
  xdotool mousemove $((dx + 20)) $((dy + row * 2 * step / 3 + row / 2))
  sleep 0.1
done
e2e_shot
cp "$work/shot.png" "${GALLERY_DROP_SHOT:-/dev/null}" 2>/dev/null || true
xdotool mouseup 1
e2e_wait_for "^combo 2 Blue$" 30 || failed=1

# The edit's push button, hot under the mouse, then clicked.
xdotool mousemove $((ex - 2 + bx + 6)) $((ey - 2 + by + 6))
sleep 0.3
e2e_shot
cp "$work/shot.png" "${GALLERY_EDIT_SHOT:-/dev/null}" 2>/dev/null || true
xdotool click 1
e2e_wait_for "^button 50$" 30 || failed=1

xdotool mousemove $((ex + 10)) $((ey + 5))
sleep 0.2
xdotool click 3
e2e_wait_for "^menu open" 30 || failed=1
e2e_shot
cp "$work/shot.png" "${GALLERY_MENU_SHOT:-/dev/null}" 2>/dev/null || true
xdotool key Escape
e2e_wait_for "^menu closed" 30 || failed=1
# A cancel would come at once with the close: a fixed pause, for nothing is to happen.
sleep 0.5
if grep -q "^cancel" "$work/out"; then echo "the Escape that closed the menu pressed the cancel button"; failed=1; fi
xdotool key Escape
e2e_wait_for "^cancel" 30 || failed=1

# A click on a row gives the list box the focus; the wheel then turns it down from its first row.
xdotool mousemove $((lx + lw / 2)) $((ly + lh / 2))
sleep 0.2
xdotool click 1
sleep 0.2
xdotool click 5
e2e_wait_for "^top [1-9]" 30 || failed=1

# The grip lies in the status bar's bottom-right corner.
window="$(xdotool search --name '^Gallery$' | head -1)"
eval "$(xdotool getwindowgeometry --shell "$window")"
w0=$WIDTH h0=$HEIGHT
gx=$((sx + sw - 4)) gy=$((sy + sh - 4))
xdotool mousemove "$gx" "$gy"
sleep 0.3
xdotool mousedown 1
for step in 1 2 3 4; do
  xdotool mousemove $((gx + 10 * step)) $((gy + 30 * step / 4))
  sleep 0.1
done
xdotool mouseup 1
grown=0 end=$((SECONDS + 30))
while ((SECONDS < end)); do
  eval "$(xdotool getwindowgeometry --shell "$window")"
  if [[ $WIDTH == $((w0 + 40)) && $HEIGHT == $((h0 + 30)) ]]; then grown=1; break; fi
  sleep 0.2
done
if [[ $grown == 0 ]]; then echo "the window is $WIDTH x $HEIGHT, expected $((w0 + 40)) x $((h0 + 30))"; failed=1; fi
e2e_shot
cp "$work/shot.png" "${GALLERY_GROWN_SHOT:-/dev/null}" 2>/dev/null || true

e2e_close_with_alt_f4 || failed=1
if [[ $failed != 0 ]]; then cat "$work/out" "$work/err"; fi
exit $failed
