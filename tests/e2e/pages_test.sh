#!/usr/bin/env bash
# A class reads beside the simulations: F1 opens the manual, Ctrl+O an activity from the
# program's Activities folder in front of it, Ctrl+W closes the activity and the manual shows
# again; the about box opens from the Help menu and closes with its OK button.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 300 "$0" "$@"
source "$(dirname "$0")/page_helpers.sh"
export XDG_DATA_HOME="$work/data"
# The program reads its pages from its own folder: lay one out as the installation does.
e2e_start_installed "$1"

if ! e2e_wait_pixel 512 400 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
xdotool mousemove 200 400

# The page windows stand at (527, 55), 492 pixels wide, on a 1024 x 768 screen. Their text is
# black on white; `page` fingerprints the text area, `ink` is its share of dark pixels.
page() { convert "$work/shot.png" -crop 440x440+550+100 -depth 8 -threshold 50% gray:- | md5sum | cut -c1-32; }
ink() { convert "$work/shot.png" -crop 440x440+550+100 -threshold 50% -negate -format "%[fx:mean]" info:; }
has_text() { awk -v m="$(ink)" 'BEGIN { exit !(m > 0.01 && m < 0.5) }'; }
wait_page() {  # waits until the text area shows text and its fingerprint is (same) or is not (other) $2
  local end=$((SECONDS + 60))
  while ((SECONDS < end)); do
    if e2e_shot && has_text; then
      local now
      now="$(page)"
      if [[ "$1" == same && "$now" == "$2" ]] || [[ "$1" == other && "$now" != "$2" ]]; then return 0; fi
    fi
    sleep 0.3
  done
  return 1
}
failed=0

xdotool key F1
if ! wait_page other ""; then echo "the manual never showed its text"; cat "$work/err"; exit 1; fi
manual="$(page)"
# The window's left edge: client area just left of it, the window's own face just right.
[[ "$(pixel 522 300)" == "$e2e_client" ]] || { echo "the manual window does not start at x = 527"; failed=1; }
[[ "$(pixel 540 300)" != "$e2e_client" ]] || { echo "the manual window is missing at x = 540"; failed=1; }
# 604 pixels high: it ends at y = 659, above the client area.
[[ "$(pixel 700 650)" != "$e2e_client" && "$(pixel 700 668)" == "$e2e_client" ]] || {
  echo "the manual window is not 604 pixels high"; failed=1; }

e2e_open_activity PathDifference.htm || exit 1
if ! wait_page other "$manual"; then echo "the activity never showed in front of the manual"; cat "$work/err"; exit 1; fi
# The activity window is 512 pixels high: below y = 567 the manual still shows.
[[ "$(pixel 700 600)" != "$e2e_client" ]] || { echo "the manual went away behind the activity"; failed=1; }

xdotool key ctrl+w
if ! wait_page same "$manual"; then echo "Ctrl+W did not close the activity"; failed=1; fi

# Help > About...: the box opens in the middle of the screen; Return presses its OK button.
e2e_open_menu 256 38 || failed=1
xdotool key Up Return
about=0 end=$((SECONDS + 60))
while ((SECONDS < end)); do  # the box's left half stands on the client area
  e2e_shot && [[ "$(pixel 400 330)" != "$e2e_client" ]] && { about=1; break; }
  sleep 0.3
done
if [[ $about == 1 ]]; then
  e2e_wait_settled 300x200+362+284 "" 10 || true
  xdotool key Return
  e2e_wait_pixel 400 330 "$e2e_client" 60 || { echo "OK did not close the about box"; failed=1; }
else
  echo "the about box never showed"; failed=1
fi

xdotool mousemove 200 400 click 1
e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
exit $failed
