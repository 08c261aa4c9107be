#!/usr/bin/env bash
# A teacher keeps a simulation as a picture through the skinned save dialog: Simulation >
# Save... shows the skinned dialog in the Simulations folder; "wave" typed with Return writes
# wave.jpg there (the file type gives the extension); saving "wave" again asks first, and
# Cancel on the question keeps the file as it was. Screenshots of the dialog and the question
# are kept in $E2E_SHOTS when that names a folder.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 220 "$0" "$@"
source "$(dirname "$0")/simulation_helpers.sh"
program="$1"
export XDG_DATA_HOME="$work/data"
e2e_start "$program"

keep_shot() {
  [[ -n "${E2E_SHOTS:-}" && -d "${E2E_SHOTS}" ]] && cp "$work/shot.png" "$E2E_SHOTS/$1.png" || true
}

if ! e2e_wait_pixel 512 400 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
e2e_new_2d_simulation || exit 1

title="Save Simulation"
e2e_menu_item 60 104
wait_window "$title" || exit 1
e2e_shot
keep_shot save-dialog
xdotool type --delay 50 "wave"
xdotool key Return
jpeg="$work/data/Dravik/Kestrund/Simulations/wave.jpg"
if ! e2e_wait_file "$jpeg" 30; then echo "no wave.jpg was saved"; cat "$work/err"; exit 1; fi
gone_window "$title" || exit 1
# The file is read once it is written whole: its size stands still between two looks.
size=""
written() {
  local now
  now="$(stat -c %s "$jpeg")"
  [[ "$now" == "$size" ]] && return 0
  size="$now"
  return 1
}
e2e_until 30 written || true
before="$(cksum <"$jpeg")"

failed=0
# Again: the same name asks before the file is replaced; Escape cancels the question and then
# the dialog, and the file stays as it was.
e2e_menu_item 60 104
wait_window "$title" || exit 1
dialog="$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1)" || true
xdotool type --delay 50 "wave"
xdotool key Return
asked() { xdotool search --onlyvisible --name "^Warning\$" >/dev/null 2>&1; }
e2e_until 30 asked || true
e2e_wait_settled 1024x768+0+0 "" 20 || true
keep_shot overwrite-question
if ! xdotool search --onlyvisible --name "^Warning\$" >/dev/null 2>&1; then
  echo "no question came before replacing wave.jpg"; failed=1
fi
xdotool key Escape
e2e_until 30 eval '! asked' || true
# The second Escape goes to the save dialog once it has the keyboard again.
[[ -z "$dialog" ]] || e2e_wait_focus "$dialog" 30 || true
xdotool key Escape
gone_window "$title" || failed=1
if [[ "$(cksum <"$jpeg")" != "$before" ]]; then echo "wave.jpg changed although the question was cancelled"; failed=1; fi

e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
exit $failed
