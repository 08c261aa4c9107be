#!/usr/bin/env bash
# A teacher keeps a simulation: a first 2D simulation, a click beside its field (the
# cross-section line), Simulation > Save... with a name typed into the save dialog, then Print
# Active from the window's popup menu. The JPEG file has the window's size and shows the picture
# and the line where the formulas put them. The PDF printer asks where its file goes: the save
# dialog offers "Document.pdf" in the documents folder, then "Document (2).pdf", and asks before
# it replaces a file; each file holds one page.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 390 "$0" "$@"
source "$(dirname "$0")/simulation_helpers.sh"
program="$1"
export XDG_DATA_HOME="$work/data" LC_PAPER=C XDG_DOCUMENTS_DIR="$work/docs"
mkdir -p "$work/docs"
e2e_start "$program"

if ! e2e_wait_pixel 512 400 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
e2e_new_2d_simulation || exit 1
read -r px py pcolour lx ly <<<"$(python3 "$(dirname "$0")/simulation_points.py" "$cw" "$ch")"
xdotool mousemove $((ox + 3)) $((oy + ly)) click 1
xdotool mousemove 1000 10
# The save comes once the window shows the line the click drew (a dark blue).
end=$((SECONDS + 60))
while ((SECONDS < end)); do
  e2e_shot
  read -r r g b <<<"$(pixel $((ox + lx)) $((oy + ly)) | sed 's/#\(..\)\(..\)\(..\)/0x\1 0x\2 0x\3/' | xargs printf '%d %d %d\n')"
  ((299 * r + 587 * g + 114 * b <= 70000 && b >= r + 40)) && break
  sleep 0.2
done

# Simulation > Save..., the name typed into the dialog, which starts in the user's folder.
e2e_menu_item 60 104
e2e_wait_dialog
xdotool type --delay 50 "sim.jpg"
xdotool key Return
jpeg="$work/data/Dravik/Kestrund/Simulations/sim.jpg"
if ! e2e_wait_file "$jpeg" 30; then echo "no JPEG file was saved"; cat "$work/err"; exit 1; fi
# Read once it reads whole.
jpeg_reads() { identify "$jpeg" >/dev/null 2>&1; }
e2e_until 30 jpeg_reads || true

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

# Print Active, the first item of the window's popup menu; Return takes the print dialog, and
# Return the file the save dialog offers.
popup="$(e2e_area 120x40+$((ox + 100))+$((oy + 100)))"
xdotool mousemove $((ox + 100)) $((oy + 100)) click 3
# The item is clicked once the menu has opened there.
e2e_wait_settled 120x40+$((ox + 100))+$((oy + 100)) "$popup" 20 || echo "the popup menu did not open"
xdotool mousemove $((ox + 150)) $((oy + 111)) click 1
e2e_wait_dialog
xdotool key Return
wait_window "Save Printout as PDF" || failed=1
e2e_shot
[[ -z "${E2E_SHOTS:-}" ]] || cp "$work/shot.png" "$E2E_SHOTS/save_printout.png"
xdotool key Return
xdotool mousemove 1000 10
one_page() {  # FILE WHAT: the file, once it reads whole, holds one page
  local pages="" end
  if ! e2e_wait_file "$1" 60; then echo "$2 wrote no PDF file"; cat "$work/err"; failed=1; return; fi
  end=$((SECONDS + 30))
  while ((SECONDS < end)); do
    pages="$(pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ { print $2 }')" || pages=""
    [[ -z "$pages" ]] || break
    sleep 0.2
  done
  [[ "$pages" == 1 ]] || { echo "$2: the PDF file does not have one page"; failed=1; }
}
one_page "$work/docs/Document.pdf" "Print Active"
first="$(md5sum <"$work/docs/Document.pdf")"
# Ctrl+P again: the offer is numbered; the first file stays.
xdotool key ctrl+p
e2e_wait_dialog
xdotool key Return
wait_window "Save Printout as PDF" || failed=1
xdotool key Return
one_page "$work/docs/Document (2).pdf" "A second Print Active"
# The first file's name typed: the question whether to replace it is declined, the save dialog
# cancelled, and nothing is printed.
xdotool key ctrl+p
e2e_wait_dialog
xdotool key Return
wait_window "Save Printout as PDF" || failed=1
dialog="$(xdotool search --onlyvisible --name '^Save Printout as PDF$' 2>/dev/null | head -1)" || true
xdotool type --delay 50 "Document.pdf"
xdotool key Return
# Escape declines the question once it has the keyboard (a window other than the save dialog),
# then, once the save dialog has it again, cancels that.
question="" end=$((SECONDS + 30))
while ((SECONDS < end)); do
  focus="$(xdotool getwindowfocus 2>/dev/null)" || focus=""
  if [[ -n "$focus" && "$focus" != "$dialog" ]] && xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$focus"; then
    question="$focus"; break
  fi
  sleep 0.1
done
[[ -n "$question" ]] || { echo "no question whether to replace the file"; failed=1; }
e2e_wait_settled 1024x768+0+0 "" 10 || true
[[ -z "${E2E_SHOTS:-}" ]] || cp "$work/shot.png" "$E2E_SHOTS/replace_question.png"
xdotool key Escape
[[ -z "$dialog" ]] || e2e_wait_focus "$dialog" 20 || failed=1
xdotool key Escape
gone_window "Save Printout as PDF" || failed=1
# A fixed pause, for nothing is to happen: a print that should not come would have come by now.
sleep 2
[[ "$(md5sum <"$work/docs/Document.pdf")" == "$first" ]] || { echo "Document.pdf was replaced without asking"; failed=1; }
# Only the printouts count: the update log may be there too, when another copy of the program
# (another journey) checked the shared program folder at the same moment as this one.
[[ "$(find "$work/docs" -maxdepth 1 -iname '*.pdf' | wc -l)" == 2 ]] || { echo "the folder holds: $(ls "$work/docs")"; failed=1; }

e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
exit $failed
