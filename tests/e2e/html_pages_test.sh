#!/usr/bin/env bash
# The pages as laid-out HTML: F1 shows the manual with its headings in the style sheet's blue and
# six discs before the contents links, one of which brings its heading to the top; End shows the
# key table, framed in grey with light blue header cells; Ctrl+O shows an activity whose picture
# shows pixel for pixel in its frame, which prints to the PDF printer within its margins (read back
# by OCR) and whose "Next activity" link, "The effect of the wavelength", clicked, shows
# Wavelength.htm with that heading.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 510 "$0" "$@"
source "$(dirname "$0")/page_helpers.sh"
export XDG_DATA_HOME="$work/data" LC_PAPER=C XDG_DOCUMENTS_DIR="$work"
# OCR on one thread: its worker threads spin against each other on a busy machine.
export OMP_THREAD_LIMIT=1
e2e_start_installed "$1"

if ! e2e_wait_pixel 512 400 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
xdotool mousemove 200 400
# How many pixels of a colour the page area (the right half, below the menu) shows.
count() { convert "$work/shot.png" -crop 480x580+530+75 -fill black +opaque "$1" -fill white -opaque "$1" \
  -format "%[fx:int(mean*w*h+0.5)]" info:; }
wait_colour() {  # waits until at least $2 pixels of colour $1 show
  local end=$((SECONDS + 60))
  while ((SECONDS < end)); do
    e2e_shot && (( $(count "$1") >= $2 )) && return 0
    sleep 0.3
  done
  return 1
}
failed=0

xdotool key F1
wait_colour "#1F4E79" 200 || { echo "the manual's headings are not in #1F4E79"; failed=1; }
# The contents links are underlined blue text.
(( $(count "#0000FF") >= 100 )) || { echo "the manual shows no blue links"; failed=1; }
# Six discs stand before the six contents links: dark blobs in the strip left of the link text.
discs="$(convert "$work/shot.png" -crop 16x130+560+255 +repage -colorspace gray -threshold 50% \
  -define connected-components:verbose=true -connected-components 8 null: | grep -c "gray(0)")"
(( discs == 6 )) || { echo "the contents show $discs discs, not 6"; failed=1; }
# "Measuring by clicking", the third contents link, brings its heading to the top of the page.
xdotool mousemove 644 306 click 1
end=$((SECONDS + 60))
while ((SECONDS < end)); do
  e2e_shot
  heading="$(convert "$work/shot.png" -crop 450x470+540+86 +repage -fill black +opaque "#1F4E79" \
    -fill white -opaque "#1F4E79" -trim -format "%[fx:page.y]" info: 2>/dev/null || echo 999)"
  (( heading <= 20 )) && break
  sleep 0.3
done
(( heading <= 20 )) || { echo "the clicked link's heading stands $heading pixels below the page top"; failed=1; }
xdotool mousemove 800 300 click 1
xdotool key End
wait_colour "#DCE6F0" 1000 || { echo "End did not show the key table's header cells"; failed=1; }
(( $(count "#808080") >= 500 )) || { echo "the key table has no grey frame"; failed=1; }

e2e_open_activity PathDifference.htm || exit 1
wait_colour "#EEF4FA" 2000 || { echo "the activity's goal box did not show"; failed=1; }
# Ten lines down the intensity picture shows whole: pixel for pixel inside its grey frame.
xdotool mousemove 900 250 click 1
for _ in $(seq 1 10); do xdotool key Down; done
# The page scrolls a line a key: the frame is looked for until it shows whole.
end=$((SECONDS + 60))
while ((SECONDS < end)); do
  e2e_shot
  frame="$(convert "$work/shot.png" -crop 460x475+533+86 +repage -fill black +opaque "#808080" -fill white -opaque "#808080" \
    -trim -format "%w %h %[fx:page.x+533] %[fx:page.y+86]" info: 2>/dev/null || true)"
  read -r fw fh fx fy <<<"${frame:-0 0 0 0}"
  (( fw >= 322 && fh >= 202 && fw <= 330 && fh <= 210 )) && e2e_wait_settled 460x475+533+86 "" 10 && break
  sleep 0.3
done
frame="$(convert "$work/shot.png" -crop 460x475+533+86 +repage -fill black +opaque "#808080" -fill white -opaque "#808080" \
  -trim -format "%w %h %[fx:page.x+533] %[fx:page.y+86]" info: 2>/dev/null || true)"
read -r fw fh fx fy <<<"${frame:-0 0 0 0}"
if (( fw < 322 || fh < 202 || fw > 330 || fh > 210 )); then echo "the picture has no frame around it (${fw}x${fh})"; failed=1; else
  convert "$work/shot.png" -crop "${fw}x${fh}+$fx+$fy" +repage "$work/framed.png"
  found="$(compare -metric AE -subimage-search "$work/framed.png" "$folder/Activities/pictures/intensity.png" null: 2>&1 || true)"
  [[ "$found" == "0 @ "* ]] || { echo "intensity.png does not show pixel for pixel in its frame: $found"; failed=1; }
fi
# Activity | Print (the second item) prints pages 1 to 99 to the PDF printer: the title on the
# first sheet and "Conclusion" on the last, read back by OCR at 300 dots per inch, and no ink
# within 2 cm (236 dots) of a sheet's edge.
e2e_open_menu 215 38 || failed=1
middle="$(e2e_area 300x200+362+284)"
xdotool key Down Down Return
# Return takes the print dialog once it shows in the middle of the screen.
e2e_wait_settled 300x200+362+284 "$middle" 20 || echo "no print dialog showed"
xdotool key Return
# The save dialog of the PDF printer: the file named here.
wait_window "Save Printout as PDF" || failed=1
xdotool type --delay 50 "activity"
xdotool key Return
pdf_whole() { pdfinfo "$work/activity.pdf" >/dev/null 2>&1; }
if ! e2e_wait_file "$work/activity.pdf" 60; then echo "Activity Print wrote no PDF file"; failed=1; else
  # The file is read once it reads whole: its index is written last.
  e2e_until 60 pdf_whole || echo "the PDF file never read whole"
  sheets="$(pdfinfo "$work/activity.pdf" | awk '/^Pages:/ { print $2 }')"
  pdftoppm -r 300 -gray -f 1 -l 1 "$work/activity.pdf" "$work/first"
  pdftoppm -r 300 -gray -f "$sheets" -l "$sheets" "$work/activity.pdf" "$work/last"
  tesseract "$work"/first-*.pgm - 2>/dev/null | grep -q "Path difference and interference order" ||
    { echo "the first printed sheet does not read \"Path difference and interference order\""; failed=1; }
  tesseract "$work"/last-*.pgm - 2>/dev/null | grep -q "Conclusion" ||
    { echo "the last printed sheet does not read \"Conclusion\""; failed=1; }
  for sheet in "$work"/first-*.pgm "$work"/last-*.pgm; do
    read -r ml mt mr mb <<<"$(convert "$sheet" -threshold 50% -negate -trim \
      -format "%[fx:page.x] %[fx:page.y] %[fx:page.width-page.x-w] %[fx:page.height-page.y-h]" info:)"
    (( ml >= 236 && mt >= 236 && mr >= 236 && mb >= 236 )) ||
      { echo "ink within 2 cm of the edge of $(basename "$sheet"): $ml $mt $mr $mb"; failed=1; }
  done
fi
before="$(convert "$work/shot.png" -crop 480x480+530+75 -depth 8 gray:- | md5sum)"
xdotool mousemove 900 250 click 1
page_before="$(e2e_area 480x490+530+75)"
xdotool key End
# The link is the last line of the page: its blue text, clicked, shows the next activity.
e2e_wait_settled 480x490+530+75 "$page_before" 20 || true
link="$(convert "$work/shot.png" -crop 480x490+530+75 +repage -fill black +opaque "#0000FF" -fill white -opaque "#0000FF" \
  -trim -format "%[fx:page.x+530+w/2] %[fx:page.y+75+h/2]" info: 2>/dev/null || true)"
if [[ -z "$link" ]]; then echo "no link at the end of the activity"; failed=1; else
  read -r lx ly <<<"$link"
  xdotool mousemove "${lx%.*}" "${ly%.*}" click 1
  shown=0 end=$((SECONDS + 60))
  while ((SECONDS < end)); do
    e2e_shot
    now="$(convert "$work/shot.png" -crop 480x480+530+75 -depth 8 gray:- | md5sum)"
    [[ "$now" != "$before" ]] && (( $(count "#EEF4FA") >= 2000 )) && { shown=1; break; }
    sleep 0.3
  done
  [[ $shown == 1 ]] || { echo "the link did not show the next activity"; failed=1; }
  # The page shown is Wavelength.htm: its heading, read by OCR at three times the screen's size,
  # stands at the top of the page.
  convert "$work/shot.png" -crop 480x200+530+75 +repage -colorspace gray -resize 300% "$work/next.png"
  tesseract "$work/next.png" - 2>/dev/null | tr -s ' \n' '  ' | grep -qi "The effect of the wavelength" ||
    { echo "the link \"The effect of the wavelength\" did not show Wavelength.htm"; failed=1; }
fi

xdotool mousemove 200 400 click 1
e2e_close_with_alt_f4 || failed=1
exit "$failed"
