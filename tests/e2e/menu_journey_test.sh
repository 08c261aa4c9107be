#!/usr/bin/env bash
# A new user goes through the skinned menus under Calm: a click on Simulation in the bar opens its
# list in the skin, the row under the mouse lights and the light follows the mouse; Right opens
# the next item's list, and again the next (Options), whose Change Skin runs on Enter; Escape
# closes the chooser, and Escape closes an open list. From the keyboard alone, Alt, Right, Right,
# Down and Enter run Change Skin too. After a click into a 2D picture the resting mouse shows the
# skinned hint of the paths, four lines of text; a right click on the simulation opens its popup
# in the skin, and its last row, Delete Active, removes the simulation.
# Calm's colours as its generator draws them: the list window has a one-pixel edge of #8C9BAF and
# its rows, 20 high, start 2 below its top edge; a lit row runs from #96B6DC on its first line to
# #466EA0 on its last (a vertical gradient), other rows are white; an open bar item is #C4D2E4.
# E2E_SHOTS=folder keeps the screenshots.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 520 "$0" "$@"
source "$(dirname "$0")/simulation_helpers.sh"
program="$1"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
failed=0
keep() { [[ -z "${E2E_SHOTS:-}" ]] || cp "$work/shot.png" "$E2E_SHOTS/$1.png"; }
expect() {  # X Y COLOUR WHAT
  local seen
  seen="$(pixel "$1" "$2")"
  [[ "$seen" == "$3" ]] || { echo "$4: $seen at $1,$2, not $3"; failed=1; }
}
# The left and top edges of the list window whose left edge lies in [FROM, TO) on the line Y.
list_edges() {
  convert "$work/shot.png" -crop 1024x400+0+0 -depth 8 rgb:"$work/top.rgb"
  python3 - "$work/top.rgb" "$1" "$2" "$3" <<'PY'
import sys
shot, start, end, y = open(sys.argv[1], "rb").read(), *map(int, sys.argv[2:])
at = lambda x, y: shot[3 * (y * 1024 + x):3 * (y * 1024 + x) + 3].hex().upper()
left = next((x for x in range(start, end) if at(x, y) == "8C9BAF"), None)
top = left is not None and next((t for t in range(40, y) if at(left + 60, t) == "8C9BAF"), None)
if left is not None and top:
    print(left, top)
PY
}
# Waits until a list window shows with its left edge in [FROM, TO) on the line 60 (every list
# reaches it); "LEFT TOP" or nothing.
wait_list() {
  local end=$((SECONDS + 30))
  while ((SECONDS < end)); do
    sleep 0.2
    e2e_shot || continue
    local edges
    edges="$(list_edges "$1" "$2" 60)"
    [[ -n "$edges" ]] && { echo "$edges"; return 0; }
  done
  return 1
}
# The hint's face (Calm's #FFFCE8) on the screen now, read through the screen probe where there
# is one (a screenshot and its reading cost a busy machine seconds, and the hint hides itself
# after a while): "FACE INK", the pixels of the face and the dark pixels within the box around
# them. The screen read is left in $work/screen.rgb.
hint_face() {
  if ! { [[ -n "${E2E_SCREEN_PROBE:-}" ]] && "$E2E_SCREEN_PROBE" area 1024x768+0+0 >"$work/screen.rgb" 2>/dev/null; }; then
    e2e_shot && convert "$work/shot.png" -depth 8 "rgb:$work/screen.rgb" || return 1
  fi
  python3 - "$work/screen.rgb" <<'PY'
import sys
shot, w, face = open(sys.argv[1], "rb").read(), 1024, bytes.fromhex("FFFCE8")
n, xs, ys = 0, [], []
for y in range(len(shot) // (3 * w)):
    row = shot[3 * w * y:3 * w * (y + 1)]
    at = row.find(face)
    while at >= 0:
        if at % 3 == 0:
            n += 1; xs.append(at // 3); ys.append(y)
        at = row.find(face, at + 1)
ink = 0
if n:
    for y in range(min(ys), max(ys) + 1):
        for x in range(min(xs), max(xs) + 1):
            if sum(shot[3 * (w * y + x):3 * (w * y + x) + 3]) < 300:
                ink += 1
print(n, ink)
PY
}
# Whether a hint shows now with its text (a window is mapped before it is painted, and on a busy
# machine its bare face may stand a while); its screenshot is then in $work/shot.png.
hint_shows() {
  local face ink
  read -r face ink <<<"$(hint_face)" || return 1
  ((${face:-0} > 1000 && ${ink:-0} > 500)) || return 1
  convert -size 1024x768 -depth 8 "rgb:$work/screen.rgb" "$work/shot.png"
}
hint_gone() {
  local face ink
  read -r face ink <<<"$(hint_face)" || return 1
  ((${face:-0} <= 1000))
}
# Whether the screen shows now at (X, Y) something other than the picture's background.
not_background() { [[ "$(e2e_live_pixel "$1" "$2")" != "$e2e_background" ]]; }
# Waits until the screen shows each colour at its point ("X Y COLOUR" each), 30 s at most; the
# last screenshot is left for the checks, which say what is missing if it never does.
shows() {
  local end=$((SECONDS + 30)) point x y colour all
  while :; do
    e2e_shot
    all=1
    for point in "$@"; do
      read -r x y colour <<<"$point"
      [[ "$(pixel "$x" "$y")" == "$colour" ]] || { all=""; break; }
    done
    [[ -n "$all" ]] && return 0
    ((SECONDS < end)) || return 1
    sleep 0.2
  done
}

e2e_start "$program"
if ! e2e_wait_pixel 512 400 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
e2e_wait_settled 1024x768+0+0 "" 30 || true

# Simulation, the first item of the bar, by mouse; the mouse then rests on the list's first row.
xdotool mousemove 40 38 click 1
xdotool mousemove 60 60
edges="$(wait_list 0 40)" || { echo "Simulation opened no skinned list"; exit 1; }
read -r left top <<<"$edges"
shows "20 33 #C4D2E4" "$((left + 94)) $((top + 2)) #96B6DC" "$((left + 94)) $((top + 22)) #FFFFFF" || true
keep 1-simulation
expect 20 33 "#C4D2E4" "the open Simulation item"
expect $((left + 94)) $((top + 2)) "#96B6DC" "the first line of the first row under the mouse"
expect $((left + 94)) $((top + 21)) "#466EA0" "the last line of the first row under the mouse"
expect $((left + 94)) $((top + 22)) "#FFFFFF" "the second row"

# Along the items: the second row takes the light, the first gives it back.
xdotool mousemove 60 $((top + 32))
shows "$((left + 94)) $((top + 2)) #FFFFFF" "$((left + 94)) $((top + 22)) #96B6DC" || true
keep 2-second-row
expect $((left + 94)) $((top + 2)) "#FFFFFF" "the first row after the mouse left it"
expect $((left + 94)) $((top + 22)) "#96B6DC" "the first line of the second row under the mouse"
expect $((left + 94)) $((top + 41)) "#466EA0" "the last line of the second row under the mouse"

# Right opens the next item's list (Animation) beside it, its first row chosen from the keyboard.
xdotool key Right
if edges="$(wait_list $((left + 20)) 300)"; then
  read -r left2 top2 <<<"$edges"
  shows "100 33 #C4D2E4" "$((left2 + 60)) $((top2 + 2)) #96B6DC" "$((left + 94)) $((top + 200)) $e2e_client" || true
  keep 3-animation
  expect 100 33 "#C4D2E4" "the open Animation item"
  expect $((left2 + 60)) $((top2 + 2)) "#96B6DC" "the first row of the Animation list"
  expect $((left2 + 60)) $((top2 + 22)) "#FFFFFF" "the second row of the Animation list"
  expect $((left + 94)) $((top + 200)) "$e2e_client" "where the Simulation list stood, after Right"
else
  echo "Right opened no Animation list"; failed=1
fi

# Right again: Options, whose first row is Change Skin; Enter runs it.
xdotool key Right
# Enter goes once the Options list has opened right of the Animation list.
wait_list $((${left2:-60} + 20)) 500 >/dev/null || true
xdotool key Return
if wait_window "Select skin"; then
  e2e_shot
  keep 4-chooser
  xdotool key Escape
  gone_window "Select skin" || failed=1
else
  echo "Enter on Change Skin showed no chooser"; failed=1
fi

# The keyboard alone: Alt takes the bar, Right twice reaches Options, Down opens its list on
# Change Skin, Enter runs it.
xdotool mousemove 512 400
for key in alt Right Right; do
  xdotool key "$key"
  sleep 0.4  # paces the keys; the list they open is waited for below
done
xdotool key Down
wait_list 120 500 >/dev/null || true
keep 4-keys
xdotool key Return
if wait_window "Select skin"; then
  xdotool key Escape
  gone_window "Select skin" || failed=1
else
  echo "Alt, Right, Right, Down and Enter showed no chooser"; failed=1
fi

# Escape closes an open list: the workspace shows where it stood.
xdotool mousemove 40 38 click 1
if edges="$(wait_list 0 40)"; then
  read -r left top <<<"$edges"
  xdotool key Escape
  shows "$((left + 94)) $((top + 100)) $e2e_client" || true
  keep 5-escape
  expect $((left + 94)) $((top + 100)) "$e2e_client" "the list after Escape"
else
  echo "Simulation opened no list the second time"; failed=1
fi

# The popup of a 2D simulation opens where the mouse is, in the skin: its edge at the top, its
# fifth row (Delete Active, rows of 20 from 2 below the edge) centred 92 below it.
sleep 0.5  # paces the click after the Escape; the list it opens is waited for
if e2e_new_2d_simulation; then
  x=$((ox + cw / 2)) y=$((oy + ch / 2))
  # The hint is what differs between the mouse resting in the picture and the mouse away; inside
  # it, below its edge, the rows with ink form one run per line of text.
  # The first shot is the one that shows the hint with its text (the hint hides itself after a
  # while), the second is taken once it has gone and the screen stands still.
  xdotool mousemove $((x - 60)) $((y - 40)) click 1
  e2e_wait_settled 1024x768+0+0 "" 20 || true
  # The hint shows for a few seconds of the program's time; a busy machine can let that pass
  # between two looks. It comes again when the mouse leaves the picture and rests there anew.
  end=$((SECONDS + 120)) shown=""
  while ((SECONDS < end)); do
    xdotool mousemove $((x - 58)) $((y - 38))
    if e2e_until 15 hint_shows; then shown=1; break; fi
    xdotool mousemove 900 700
    e2e_until 30 hint_gone || true
    xdotool mousemove $((x - 60)) $((y - 40))
  done
  [[ -n "$shown" ]] || echo "no hint came up"
  keep 6-hint
  cp "$work/shot.png" "$work/hint.png"
  xdotool mousemove 900 700
  e2e_until 30 hint_gone || echo "the hint did not go"
  e2e_wait_settled 1024x768+0+0 "" 20 || true
  lines="$(python3 - "$work/hint.png" "$work/shot.png" <<'PY'
import subprocess, sys
def rgb(path):
    return subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
a, b = rgb(sys.argv[1]), rgb(sys.argv[2])
w, h = 1024, 768
px = lambda s, x, y: s[3 * (y * w + x):3 * (y * w + x) + 3]
diff = [(x, y) for y in range(h) for x in range(0, w, 2) if px(a, x, y) != px(b, x, y)]
if not diff:
    print(0); sys.exit()
top, bottom = min(y for _, y in diff), max(y for _, y in diff)
left, right = min(x for x, _ in diff), max(x for x, _ in diff)
from collections import Counter
ground = Counter(px(a, x, y) for y in range(top + 3, bottom - 2) for x in range(left + 3, right - 2)).most_common(1)[0][0]
ink = lambda p: sum(p) < sum(ground) - 150
rows = [any(ink(px(a, x, y)) for x in range(left + 3, right - 2)) for y in range(top + 3, bottom - 2)]
print(sum(1 for i, r in enumerate(rows) if r and (i == 0 or not rows[i - 1])))
PY
)"
  [[ "$lines" == 4 ]] || { echo "the paths' hint showed $lines lines of ink, not 4"; failed=1; }
  xdotool mousemove "$x" "$y" click 3
  end=$((SECONDS + 30))
  while :; do
    e2e_shot
    top="$(convert "$work/shot.png" -crop "1x14+$((x + 40))+$((y - 3))" -depth 8 txt:- |
      awk 'NR > 1 && /#8C9BAF/ && !done { split($1, p, /[,:]/); print p[2]; done = 1 }')"
    [[ -z "$top" && SECONDS -lt end ]] || break
    sleep 0.2
  done
  keep 6-popup
  if [[ -n "$top" ]]; then
    xdotool mousemove $((x + 40)) $((y - 3 + top + 92))
    sleep 0.5  # paces the move before the click; what the click does is waited for
    xdotool click 1
    e2e_until 30 not_background $((ox + 3)) $((oy + 3)) || true
    e2e_shot
    keep 7-deleted
    [[ "$(pixel $((ox + 3)) $((oy + 3)))" != "$e2e_background" ]] || { echo "Delete Active left the simulation"; failed=1; }
  else
    echo "a right click on the simulation opened no skinned popup"; failed=1
  fi
else
  failed=1
fi

xdotool mousemove 512 400
e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
exit $failed
