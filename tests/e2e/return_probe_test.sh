#!/usr/bin/env bash
# Times Return in the 2D dialog until the new quarter-screen simulation window shows its picture
# on a 1920x1080 X server: the program is started three times, the medians of the time and of
# the processor time the program used meanwhile are reported.
#   return_probe_test.sh RETURN_PROBE PROGRAM
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1920x1080 470 "$0" "$@"
source "$(dirname "$0")/simulation_helpers.sh"
probe="$1" program="$2"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
for run in 1 2 3; do
  e2e_start "$program"
  if ! e2e_wait_pixel 960 540 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
  # Simulation > New 2D...: the dialog waits in the middle of the screen. It is found by its
  # title: under a skin its middle may show the workspace's own colour.
  e2e_menu_item 60 55
  e2e_wait_keyboard "2D Interference" || exit 1
  xdotool mousemove 1900 1000
  # Return is timed once the dialog stands painted in the middle of the screen.
  e2e_wait_settled 600x400+660+340 "" 30 || true
  # The first window takes the top-left quarter of the client area; a point in its field.
  "$probe" 480 300 "$pid" >>"$work/times" || { echo "no picture after Return"; exit 1; }
  e2e_close_with_alt_f4 || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
sort -g -k2 "$work/times" | awk 'NR == 2 {print "Return to the picture on screen: " $2 " ms (median of 3)"}'
sort -g -k4 "$work/times" | awk 'NR == 2 {print "processor time of the program meanwhile: " $4 " ms (median of 3)"}'
