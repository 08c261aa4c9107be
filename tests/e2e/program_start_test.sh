#!/usr/bin/env bash
# Starts the program on its own X server, checks that the main window fills the screen, then
# ends the program with Alt+F4.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 110 "$0" "$@"
program="$1"
export XDG_DATA_HOME="$work/data"
e2e_start "$program"

# The main window covers the screen from the top-left corner: the MDI client area shows in
# its middle and near its lower right corner.
if ! e2e_wait_pixel 512 400 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
failed=0
if [[ "$(pixel 1000 740)" != "$e2e_client" ]]; then echo "the main window does not fill the screen"; failed=1; fi
# The per-user folders are made at start.
for folder in Animations Simulations; do
  [[ -d "$work/data/Dravik/Kestrund/$folder" ]] || { echo "no per-user folder $folder"; failed=1; }
done

# Alt+F4 with the main window at the keys is Exit's: the Simulation menu item carries it too but
# only opens its list, and must leave the key to Exit below it.
xdotool mousemove 512 400
e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
exit $failed
