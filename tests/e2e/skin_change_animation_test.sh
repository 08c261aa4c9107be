#!/usr/bin/env bash
# A teacher picks a skin and then makes an animation with the mouse. Three times: Options > Change
# Skin..., a skin taken in the chooser (first the one in use, then Glass, then Meadow), Animation >
# Create..., OK, and a click of the mouse on Start in the maker. The frames are made and the save
# dialog saves them: the file holds 21 slots of 750 x 560 in which frames 1 and 2 differ and slot 0
# holds frame 20 again.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 640 "$0" "$@"
source "$(dirname "$0")/simulation_helpers.sh"
program="$1"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
animations="$work/data/Dravik/Kestrund/Animations"
failed=0

e2e_start "$program"
if ! e2e_wait_pixel 512 400 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
e2e_wait_settled 1024x768+0+0 "" 30 || true

# A corner of the main window's client area that the chooser and the menus leave uncovered.
corner() { e2e_shot && pixel 20 700; }

# Change Skin: the chooser, `downs` steps down its list, Return.
change_skin() {
  local downs="$1" before
  before="$(corner)"
  e2e_open_menu 179 38 || return 1  # Options
  xdotool mousemove 214 62 click 1  # Change Skin...
  e2e_wait_keyboard "Select skin" || return 1
  for _ in $(seq 1 "$downs"); do xdotool key Down; done
  xdotool key Return
  gone_window "Select skin" || return 1
  if ((downs > 0)); then
    local end=$((SECONDS + 60))
    while ((SECONDS < end)); do [[ "$(corner)" != "$before" ]] && break; sleep 0.2; done
    [[ "$(corner)" != "$before" ]] || { echo "the main window kept its skin"; return 1; }
  fi
  e2e_wait_settled 1024x768+0+0 "" 30 || true
}

# The screen point of the maker's Start: the maker opens with Start focused, and the focus going
# to the height edit (Shift+Tab) changes only Start's face in the middle third of the window.
start_button() {
  local maker x y w h band before box
  maker="$(xdotool search --onlyvisible --name '^Create Animation$' | head -1)"
  read -r x y w h <<<"$(window_geometry "$maker")"
  band="$((w / 3))x${h}+$((x + w / 3))+${y}"
  e2e_wait_settled "$band" "" 20 || true
  cp "$work/shot.png" "$work/focused.png"
  before="$(e2e_area "$band")"
  xdotool key shift+Tab
  e2e_wait_settled "$band" "$before" 20 || { echo "Start's face did not change with the focus"; return 1; }
  box="$(convert "$work/focused.png" "$work/shot.png" -crop "$band" +repage -compose difference -composite \
    -trim -format "%w %h %X %Y" info:)"
  read -r bw bh bx by <<<"$box"
  ((bw > 20 && bh > 10)) || { echo "no button found in the middle of the maker ($box)"; return 1; }
  echo "$((x + w / 3 + bx + bw / 2)) $((y + by + bh / 2))"
}

# Slot s of an animation file of 21 slots, as bytes.
check_file() {
  python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
offset, = struct.unpack_from("<I", data, 10)
width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
if data[:2] != b"BM" or (width, height, bits) != (21 * 750, 560, 8):
    sys.exit(f"the file is {data[:2]} {width} x {height} at {bits} bits, expected 15750 x 560 at 8")
stride = (width + 3) & ~3
def slot(s):
    return b"".join(data[offset + r * stride + s * 750: offset + r * stride + (s + 1) * 750] for r in range(height))
if slot(1) == slot(2):
    sys.exit("frames 1 and 2 are the same: no frames were made")
if slot(0) != slot(20):
    sys.exit("slot 0 does not hold frame 20")
EOF
}

for skin in "calm 0" "glass 5" "meadow 4"; do
  read -r name downs <<<"$skin"
  echo "skin: $name"
  change_skin "$downs" || { failed=1; break; }
  e2e_animation_menu 130 56
  e2e_wait_keyboard "Animation Parameters" || { failed=1; break; }
  xdotool key Return
  e2e_wait_keyboard "Create Animation" || { failed=1; break; }
  point="$(start_button)" || { echo "$point"; failed=1; break; }
  read -r sx sy <<<"$point"
  xdotool mousemove "$sx" "$sy" click 1
  if ! e2e_wait_keyboard "Save Animation"; then echo "the click on Start at ($sx, $sy) made no animation"; failed=1; break; fi
  xdotool type --delay 50 "$name"
  xdotool key Return
  if ! e2e_wait_file "$animations/$name.asi" 60; then echo "no animation file was saved"; failed=1; break; fi
  gone_window "Create Animation" || { failed=1; break; }
  check_file "$animations/$name.asi" || failed=1
done
# A window left deaf stays open: the session's end takes the program.
((failed == 0)) || exit 1

e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
[[ $failed == 0 ]] && echo "1 passed, 0 failed"
exit $failed
