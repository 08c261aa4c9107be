#!/usr/bin/env bash
# A teacher's first simulation: New 2D from the Simulation menu, the dialog's entries taken with
# the keyboard (Return presses OK), then a click into the window's side frame. The screenshots
# show the picture and the measurement overlay where the formulas put them.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 90 "$0" "$@"
program="$1"
export XDG_DATA_HOME="$work/data"
e2e_start "$program"

if ! e2e_wait_pixel 512 400 "#808080" 20; then echo "the main window never showed"; cat "$work/err"; exit 1; fi

# Simulation > New 2D..., then Return in the dialog: wavelength 40, separation 3, phases 0,
# displacement, sources on one side (the dialog's first entries).
xdotool mousemove 30 33 click 1
for _ in $(seq 1 100); do  # the Simulation list covers the grey client area when it is open
  e2e_shot && [[ "$(pixel 150 60)" != "#808080" ]] && break
  sleep 0.2
done
xdotool mousemove 60 55 click 1
for _ in $(seq 1 100); do  # the dialog opens in the middle of the screen
  e2e_shot && [[ "$(pixel 512 384)" != "#808080" ]] && break
  sleep 0.2
done
sleep 0.5
xdotool key Return
xdotool mousemove 1000 10

# The simulation window's client is the top-left area in the picture background 0xF8EEE7.
background="#E7EEF8"
origin=""
for _ in $(seq 1 100); do
  sleep 0.3
  e2e_shot || continue
  origin="$(convert "$work/shot.png" -depth 8 txt:- |
    awk -v c="$background" '!found && $0 ~ c { split($1, p, /[,:]/); print p[1], p[2]; found = 1 }')"
  [[ -n "$origin" ]] && break
done
if [[ -z "$origin" ]]; then echo "no simulation window appeared"; cat "$work/err"; exit 1; fi
read -r ox oy <<<"$origin"
sleep 0.5
e2e_shot
run() {  # the length of the run of background pixels from (x, y) along a row or a column
  convert "$work/shot.png" -crop "$3" -depth 8 txt:- |
    awk -v c="$background" 'NR > 1 && !done { if ($0 ~ c) n++; else done = 1 } END { print n }'
}
cw="$(run "$ox" "$oy" "1024x1+$ox+$oy")"
ch="$(run "$ox" "$oy" "1x768+$ox+$oy")"

# Where the formulas put things, worked out apart from the program (rounding halves to even).
read -r px py pcolour lx ly <<<"$(python3 - "$cw" "$ch" <<'PY'
import math, sys
cw, ch = int(sys.argv[1]), int(sys.argv[2])
k, p = 2 * math.pi / 40, -math.pi / 2
left, right, bottom = 10, cw - 10, ch - 20
x1 = left + (right - left - 120) // 2
x2, ys = x1 + 120, bottom
# A picture pixel on the bisector, 60 rows above the sources.
mx, my = (x1 + x2) // 2, ys - 60
r = math.hypot(mx - x1, my - ys)
r2 = math.hypot(mx - x2, my - ys)
v = round(35 * (math.cos(k * r + p) + math.cos(k * r2 + p))) + 185
# The side-frame click's horizontal line 100 rows above the sources: a column where the profile
# stays at least two rows away from it on both sides.
ly = ys - 100
def f(x):
    e = (ly - ys) ** 2
    s = math.cos(p + k * math.sqrt(e + (x - x1) ** 2)) + math.cos(p + k * math.sqrt(e + (x - x2) ** 2))
    return round(ly - s * 7)
lx = next(x for x in range(left + 2, right - 2) if all(abs(f(c) - ly) >= 2 for c in (x - 1, x, x + 1)))
print(mx, my, "#%02X%02X%02X" % (v - 40, v - 40, v), lx, ly)
PY
)"
failed=0
if [[ "$(pixel $((ox + px)) $((oy + py)))" != "$pcolour" ]]; then
  echo "picture pixel ($px, $py): $(pixel $((ox + px)) $((oy + py))), expected $pcolour"; failed=1
fi

# A click left of the field draws the blue line across it.
xdotool mousemove $((ox + 3)) $((oy + ly)) click 1
xdotool mousemove 1000 10
sleep 1
e2e_shot
if [[ "$(pixel $((ox + lx)) $((oy + ly)))" != "#0000FF" ]]; then
  echo "overlay pixel ($lx, $ly): $(pixel $((ox + lx)) $((oy + ly))), expected the blue line"; failed=1
fi

e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
exit $failed
