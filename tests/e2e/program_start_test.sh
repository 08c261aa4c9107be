#!/usr/bin/env bash
# Starts the program on its own X server, checks that the main window is on the screen, presses
# the New 2D shortcut (Ctrl+2) and sees its command run, chooses it again from the menu with the
# keyboard, then ends the program with Alt+F4.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 80 "$0" "$@"
program="$1"
export TARVOLIN_E2E_LOG="$work/commands"
e2e_start "$program"

# The main window fills 800 x 600 from the top-left corner: the grey MDI client area shows in
# its middle and the screen beyond it stays black.
shown=""
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  e2e_shot || true
  if [[ -f "$work/shot.png" && "$(pixel 400 300)" == "#808080" ]]; then shown=1; break; fi
  sleep 0.2
done
if [[ -z "$shown" ]]; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
failed=0
if [[ "$(pixel 900 700)" != "#000000" ]]; then echo "the screen beyond the window is not empty"; failed=1; fi

xdotool mousemove 400 300
xdotool key ctrl+2
e2e_wait_file "$work/commands" 20 || true
if [[ "$(cat "$work/commands" 2>/dev/null)" != "ActionNy2D" ]]; then
  echo "Ctrl+2 did not run New 2D: '$(cat "$work/commands" 2>/dev/null)'"; failed=1
fi

# The same command through the menu with the keyboard: Alt+S opens Simulation with New 2D
# selected and Enter chooses it; F10 enters the bar, Down opens the list, Enter chooses.
for keys in "alt+s Return" "F10 Down Return"; do
  before="$(wc -l <"$work/commands" 2>/dev/null || echo 0)"
  # shellcheck disable=SC2086
  xdotool key --delay 50 $keys
  for _ in $(seq 1 50); do
    [[ "$(wc -l <"$work/commands" 2>/dev/null || echo 0)" -gt "$before" ]] && break
    sleep 0.1
  done
  if [[ "$(wc -l <"$work/commands" 2>/dev/null || echo 0)" -le "$before" ]]; then
    echo "the keys '$keys' did not run New 2D from the menu"; failed=1
  fi
done

xdotool key alt+F4
for _ in $(seq 1 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then echo "Alt+F4 did not end the program"; failed=1; fi
e2e_finish || failed=1
exit $failed
