#!/usr/bin/env bash
# A new user meets the skinned message box and the skin chooser. New 2D with wavelength 0 shows
# "Invalid wavelength" in a box framed in the skin, as the parameter dialog is; Return closes it.
# Change Skin then opens the chooser: Down previews the next skin while the main window keeps its
# frame, and OK gives the main window the chosen skin. Afterwards the menus still answer.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 480 "$0" "$@"
source "$(dirname "$0")/simulation_helpers.sh"
program="$1"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
failed=0

# How far apart two colours "#RRGGBB" are, the largest of the three channel differences.
apart() {
  python3 -c 'import sys; a, b = (bytes.fromhex(c[1:]) for c in sys.argv[1:]); print(max(abs(x - y) for x, y in zip(a, b)))' "$1" "$2"
}
window_of() {
  local w end=$((SECONDS + 60))
  while ((SECONDS < end)); do
    w="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)"
    [[ -n "$w" ]] && { echo "$w"; return 0; }
    sleep 0.2
  done
  return 1
}

e2e_start "$program"
if ! e2e_wait_pixel 512 400 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
e2e_wait_settled 1024x768+0+0 "" 30 || true

# New 2D: the wavelength's text starts selected; 0 replaces it.
e2e_menu_item 60 55
e2e_wait_dialog
dialog="$(window_of '^2D Interference$')" || { echo "no parameter dialog"; exit 1; }
read -r dx dy _ _ <<<"$(window_geometry "$dialog")"
e2e_shot
dialog_caption="$(pixel $((dx + 40)) $((dy + 6)))"
xdotool type 0
xdotool key Return
if box="$(window_of '^Error$')"; then
  read -r bx by bw bh <<<"$(window_geometry "$box")"
  e2e_wait_settled "${bw}x${bh}+${bx}+${by}" "" 30 || true  # painted whole
  box_caption="$(pixel $((bx + 40)) $((by + 6)))"
  # The box's title bar is drawn from the same skin as the dialog's: the same colours.
  if (( $(apart "$box_caption" "$dialog_caption") > 12 )); then
    echo "the message box's title bar ($box_caption) is not the skin's ($dialog_caption)"; failed=1
  fi
  xdotool key Return
  gone_window Error 30 >/dev/null || true
  if xdotool search --onlyvisible --name '^Error$' >/dev/null 2>&1; then echo "Return did not close the message box"; failed=1; fi
else
  echo "wavelength 0 showed no error box"; failed=1
fi
xdotool key Escape
gone_window "2D Interference" 30 || true

# Change Skin: the chooser opens on the current skin, its preview beside the list.
e2e_open_menu 179 38 || true  # Options
xdotool mousemove 214 62 click 1  # Change Skin...
if chooser="$(window_of '^Select skin$')"; then
  read -r cx cy cw ch <<<"$(window_geometry "$chooser")"
  e2e_wait_settled "${cw}x${ch}+${cx}+${cy}" "" 30 || true  # painted whole
  main_before="$(pixel 400 13)"
  # A point of the preview's title bar, right of its caption.
  preview_before="$(pixel $((cx + 300)) $((cy + 50)))"
  xdotool key Down
  # The preview is read once it has changed and the screen stands still again.
  previewed() { [[ "$(e2e_live_pixel $((cx + 300)) $((cy + 50)))" != "$preview_before" ]]; }
  e2e_until 30 previewed || true
  e2e_wait_settled 1024x768+0+0 "" 20 || true
  preview_after="$(pixel $((cx + 300)) $((cy + 50)))"
  main_during="$(pixel 400 13)"
  if [[ "$preview_before" == "$preview_after" ]]; then echo "Down left the preview as it was ($preview_after)"; failed=1; fi
  if [[ "$main_before" != "$main_during" ]]; then echo "the preview repainted the main frame"; failed=1; fi
  xdotool key Return
  # The main window's title bar, active again, now has the colours the preview showed. Taking the
  # skin and repainting take a loaded machine a few seconds.
  end=$((SECONDS + 60))
  while ((SECONDS < end)); do
    sleep 0.5
    e2e_shot
    main_after="$(pixel 400 13)"
    (( $(apart "$main_after" "$preview_after") > 12 )) || break
  done
  if (( $(apart "$main_after" "$preview_after") > 12 )); then
    echo "OK did not give the main window the chosen skin ($main_after, the preview showed $preview_after)"; failed=1
  fi
else
  echo "Change Skin showed no chooser"; failed=1
fi

# The menus still answer after the dialogs.
e2e_menu_item 60 55
e2e_wait_dialog
if ! window_of '^2D Interference$' >/dev/null; then echo "the Simulation menu no longer answers"; failed=1; fi
xdotool key Escape
gone_window "2D Interference" 30 || true

xdotool mousemove 512 400
e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
[[ $failed == 0 ]] && echo "1 passed, 0 failed"
exit $failed
