#!/usr/bin/env bash
# A teacher's first simulation: New 2D from the Simulation menu, the dialog's entries taken with
# the keyboard (Return presses OK), then a click into the window's side frame. The screenshots
# show the picture and the measurement overlay where the formulas put them.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 290 "$0" "$@"
source "$(dirname "$0")/simulation_helpers.sh"
program="$1"
export XDG_DATA_HOME="$work/data"
e2e_start "$program"

if ! e2e_wait_pixel 512 400 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi

# Simulation > New 2D..., then Return in the dialog: wavelength 40, separation 3, phases 0,
# displacement, sources on one side (the dialog's first entries).
e2e_new_2d_simulation || exit 1

# Where the formulas put things, worked out apart from the program (rounding halves to even).
read -r px py pcolour lx ly <<<"$(python3 "$(dirname "$0")/simulation_points.py" "$cw" "$ch")"
failed=0
if [[ "$(pixel $((ox + px)) $((oy + py)))" != "$pcolour" ]]; then
  echo "picture pixel ($px, $py): $(pixel $((ox + px)) $((oy + py))), expected $pcolour"; failed=1
fi

# A click left of the field draws the blue line across it.
xdotool mousemove $((ox + 3)) $((oy + ly)) click 1
xdotool mousemove 1000 10
if ! e2e_wait_pixel $((ox + lx)) $((oy + ly)) "#0000FF" 60; then
  echo "overlay pixel ($lx, $ly): $(pixel $((ox + lx)) $((oy + ly))), expected the blue line"; failed=1
fi

e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
exit $failed
