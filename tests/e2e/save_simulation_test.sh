#!/usr/bin/env bash
# A teacher keeps a simulation: a first 2D simulation, a click beside its field (the
# cross-section line), Simulation > Save... with a name typed into the save dialog, then Print
# Active from the window's popup menu. The JPEG file has the window's size and shows the picture
# and the line where the formulas put them; the PDF printer writes one page.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 290 "$0" "$@"
source "$(dirname "$0")/simulation_helpers.sh"
program="$1"
export XDG_DATA_HOME="$work/data" LC_PAPER=C TARVOLIN_PRINT_FILE="$work/active.pdf"
e2e_start "$program"

if ! e2e_wait_pixel 512 400 "$e2e_client" 20; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
e2e_new_2d_simulation || exit 1
read -r px py pcolour lx ly <<<"$(python3 "$(dirname "$0")/simulation_points.py" "$cw" "$ch")"
xdotool mousemove $((ox + 3)) $((oy + ly)) click 1
xdotool mousemove 1000 10
sleep 1

# Simulation > Save..., the name typed into the dialog, which starts in the user's folder.
e2e_menu_item 60 104
e2e_wait_dialog
xdotool type --delay 50 "sim.jpg"
xdotool key Return
jpeg="$work/data/Dravik/Kestrund/Simulations/sim.jpg"
if ! e2e_wait_file "$jpeg" 30; then echo "no JPEG file was saved"; cat "$work/err"; exit 1; fi
sleep 1  # the file is written in one go; give it time to be complete

failed=0
size="$(identify -format '%w %h' "$jpeg")"
if [[ "$size" != "$cw $ch" ]]; then echo "the JPEG file is $size, the window's client $cw $ch"; failed=1; fi
jpeg_pixel() {  # "R G B" of the saved picture
  convert "$jpeg" -crop "1x1+$1+$2" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}' |
    sed 's/#\(..\)\(..\)\(..\)/0x\1 0x\2 0x\3/' | xargs printf '%d %d %d\n'
}
read -r r g b <<<"$(jpeg_pixel "$px" "$py")"
read -r er eg eb <<<"$(printf '%d %d %d\n' "0x${pcolour:1:2}" "0x${pcolour:3:2}" "0x${pcolour:5:2}")"
# Quality 90 keeps a smooth part of the field within a few steps of each channel.
for d in $((r - er)) $((g - eg)) $((b - eb)); do
  if ((d < -12 || d > 12)); then echo "picture pixel ($px, $py): $r $g $b, expected about $pcolour"; failed=1; break; fi
done
# The one-pixel blue line keeps its darkness (colour is averaged over 2 x 2 pixels): blue luma
# is 29, the field's is 80 or more.
read -r r g b <<<"$(jpeg_pixel "$lx" "$ly")"
if ((299 * r + 587 * g + 114 * b > 70000 || b < r + 40)); then
  echo "line pixel ($lx, $ly): $r $g $b, expected a dark blue"; failed=1
fi

# Print Active, the first item of the window's popup menu; Return takes the print dialog.
xdotool mousemove $((ox + 100)) $((oy + 100)) click 3
sleep 1
xdotool mousemove $((ox + 150)) $((oy + 111)) click 1
e2e_wait_dialog
xdotool key Return
xdotool mousemove 1000 10
if ! e2e_wait_file "$work/active.pdf" 30; then echo "Print Active wrote no PDF file"; cat "$work/err"; failed=1
elif [[ "$(pdfinfo "$work/active.pdf" | awk '/^Pages:/ { print $2 }')" != 1 ]]; then
  echo "the PDF file does not have one page"; failed=1
fi

e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
exit $failed
