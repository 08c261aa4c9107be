#!/usr/bin/env bash
# Starts the program on a palette screen of 8 bits: the main window says in a message box that
# it needs more colours. Enter presses the box's OK button, and the program then ends by itself.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768x8 90 "$0" "$@"
program="$1"
e2e_start "$program"

box="" end=$((SECONDS + 60))
while ((SECONDS < end)); do
  kill -0 "$pid" 2>/dev/null || break
  box="$(xdotool search --name '^Information$' 2>/dev/null | head -1 || true)"
  [[ -n "$box" ]] && break
  sleep 0.2
done
if [[ -z "$box" ]]; then echo "no message box showed"; cat "$work/err"; exit 1; fi
failed=0
# The box waits for an answer: the program is still there a moment later (a fixed pause, for
# nothing is to happen).
sleep 0.5
if ! kill -0 "$pid" 2>/dev/null; then echo "the program did not wait for the answer"; failed=1; fi

xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
# Ending takes a loaded machine several seconds (the sanitizer's leak check runs at the end).
end=$((SECONDS + 120))
while ((SECONDS < end)); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then echo "Enter did not answer the message box"; failed=1; fi
e2e_finish || failed=1
exit $failed
