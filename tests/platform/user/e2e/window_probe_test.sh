#!/usr/bin/env bash
# Runs the window probe on its own X server, takes a screenshot, clicks into the probe's
# window with xdotool, and checks the pixels on the screen and the client point the probe got;
# then a double click, which the probe must get as one press and one double click, no more.
set -euo pipefail
source "$(dirname "$0")/../../../e2e/xvfb_session.sh" 800x600 60 "$0" "$@"
e2e_start "$1"

e2e_wait_for "^ready" 20
read -r _ _ ox oy < <(grep "^ready" "$work/out")
failed=0
check() {  # x y expected
  local got; got="$(pixel "$1" "$2")"
  if [[ "$got" != "$3" ]]; then echo "pixel at $1,$2 is $got, expected $3"; return 1; fi
}
# Client (20, 20) is red, client (200, 150) blue; left of the window is the empty screen (black).
# A loaded machine may show the window late: a few screenshots are allowed.
for attempt in $(seq 1 15); do
  e2e_shot
  if check $((ox + 20)) $((oy + 20)) "#FF0000" >"$work/pixels" && check $((ox + 200)) $((oy + 150)) "#0000FF" >>"$work/pixels" &&
    check $((ox - 10)) $((oy + 20)) "#000000" >>"$work/pixels"; then
    break
  fi
  if [[ $attempt == 15 ]]; then cat "$work/pixels"; failed=1; fi
  sleep 0.3
done
echo "screen pixels checked at client origin $ox,$oy"
if ! xdotool search --name '^Probe ready$' >/dev/null; then echo "the native title did not follow the window text"; failed=1; fi
xdotool mousemove $((ox + 150)) $((oy + 60))
sleep 0.2
xdotool click 1
e2e_wait_for "^click" 10
if ! grep -q "^click 150 60$" "$work/out"; then echo "wrong click: $(grep '^click' "$work/out")"; failed=1; fi
xdotool mousemove $((ox + 60)) $((oy + 100))
sleep 0.2
xdotool click --repeat 2 --delay 80 1
e2e_wait_for "^double" 10
# The right button's press comes after whatever else the double click brought.
xdotool click 3
e2e_finish || failed=1
presses="$(grep -E '^(click|double)' "$work/out" | tr '\n' ';')"
if [[ "$presses" != "click 150 60;click 60 100;double 60 100;" ]]; then
  echo "the presses were $presses, expected one click, then one click and one double click"; failed=1
fi
exit $failed
