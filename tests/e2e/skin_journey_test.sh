#!/usr/bin/env bash
# A new user's tour of the skins: the program starts with the first skin; Change Skin then takes
# each other skin in turn, chosen in the chooser by the keyboard; after each the main window and
# the 2D parameter dialog (Ctrl+2, then Escape) look unlike every earlier skin's. After the last,
# Alt+F4 and a new start: the registry holds the last choice and the main window looks as it did.
# The main window's screenshots are kept in $E2E_SHOTS when that names a folder.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 900 "$0" "$@"
program="$1" apart="$2"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
failed=0

start() {
  e2e_start "$program"
  # The client area takes the colour of the skin in force: anything but the bare screen's black.
  local shown="" colour end=$((SECONDS + 90))
  while ((SECONDS < end)); do
    colour="$(e2e_live_pixel 512 400)" || colour=""
    [[ -n "$colour" && "$colour" != "#000000" ]] && { shown=1; break; }
    sleep 0.2
  done
  if [[ -z "$shown" ]]; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
  e2e_wait_settled 1024x768+0+0 "" 30 || echo "the screen never stood still"
}

# The screen as PPM: whole (the main window), or the dialog in its middle. Both take the last
# screenshot, which the wait for the screen to stand still has just taken: a screenshot costs a
# busy machine more than any other step of the journey's own.
keep() {
  convert "$work/shot.png" "$work/$1.ppm" || return 1
  [[ -n "${E2E_SHOTS:-}" && -d "${E2E_SHOTS}" ]] && cp "$work/shot.png" "$E2E_SHOTS/skin-$1.png" || true
}
# The dialog is what differs from the screen just before it opened (a skin's client area may be a
# picture rather than one colour).
keep_dialog() {
  local box
  # Only the middle of the screen counts: the main window's caption turns inactive meanwhile.
  box="$(convert "$work/bare.png" "$work/shot.png" -crop 640x560+192+104 +repage -compose difference -composite \
    -trim -format "%wx%h%X%Y" info:)"
  convert "$work/shot.png" -crop 640x560+192+104 +repage -crop "$box" +repage "$work/$1.ppm"
}

dialog_2d() {
  xdotool mousemove 512 720 click 1 mousemove 1000 700  # focus the main window, the mouse off the dialog
  e2e_wait_settled 1024x768+0+0 "" 20 || true
  local bare
  bare="$(e2e_shot_area 640x560+192+104)"
  cp "$work/shot.png" "$work/bare.png"
  xdotool key ctrl+2
  e2e_wait_settled 640x560+192+104 "$bare" 20 || echo "the 2D dialog did not show"
  keep_dialog "dialog-$1"
  xdotool key Escape
  # Gone: the middle of the screen shows what it showed before.
  local end=$((SECONDS + 30))
  while ((SECONDS < end)); do [[ "$(e2e_area 640x560+192+104)" == "$bare" ]] && break; sleep 0.2; done
}

# A corner of the main window's client area, which the chooser and the menus leave uncovered:
# every two skins next to each other in the list give it colours well apart.
corner() { e2e_live_pixel 20 700; }

change_skin() {
  local before
  before="$(corner)"
  e2e_open_menu 179 38 || return 1  # Options
  xdotool mousemove 214 62 click 1  # Change Skin...
  wait_window "Select skin" || return 1
  xdotool key Down Return  # the next skin of the list
  gone_window "Select skin" || return 1
  # A loaded machine may take a while to apply the skin, and a moment more to repaint it all.
  local now end=$((SECONDS + 60))
  while ((SECONDS < end)); do
    now="$(corner)" || now=""
    [[ -n "$now" && "$now" != "$before" ]] && break
    sleep 0.2
  done
  e2e_wait_settled 1024x768+0+0 "" 30 || echo "the screen never stood still"
}

start
if grep -qs "Index" "$work/config/tarvolin/registry"; then echo "a first run found a stored skin"; failed=1; fi
keep main-0
dialog_2d 0
for i in 1 2 3 4 5 6 7 8 9; do
  change_skin || failed=1
  keep "main-$i"
  dialog_2d "$i"
  for kind in main dialog; do
    earlier=()
    for j in $(seq 0 $((i - 1))); do earlier+=("$work/$kind-$j.ppm"); done
    if ! shares="$("$apart" "$work/$kind-$i.ppm" "${earlier[@]}")"; then
      echo "the $kind windows were not compared"; failed=1; continue
    fi
    # One awk for all the shares of this step: a process started costs a busy machine dearly.
    awk -v kind="$kind" -v i="$i" '{
      other = $1; sub(/.*\//, "", other); sub(/\.ppm$/, "", other)
      print kind, i, "against " other ": " $2 " apart"
      if ($2 < 0.20) { print "the " kind " window with skin " i " differs from " other "'"'"'s in only " $2 " of its pixels"; bad = 1 }
    } END { exit bad }' <<<"$shares" || failed=1
  done
done

xdotool mousemove 512 400
e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
if ! grep -qx "s Index=9" "$work/config/tarvolin/registry"; then
  echo "the registry does not hold the last skin:"; cat "$work/config/tarvolin/registry"; failed=1
fi

start
keep restarted
share="$("$apart" "$work/restarted.ppm" "$work/main-9.ppm" | awk '{ print $2 }')" || share=""
if [[ -z "$share" ]] || awk -v s="$share" 'BEGIN { exit !(s > 0.01) }'; then
  echo "after the restart the main window differs from before in $share of its pixels"; failed=1
fi
xdotool mousemove 512 400
e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
[[ $failed == 0 ]] && echo "1 passed, 0 failed"
exit $failed
