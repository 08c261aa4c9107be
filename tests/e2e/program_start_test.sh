#!/usr/bin/env bash
# Starts the program on its own X server, checks that the main window is on the screen, presses
# the New 2D shortcut (Ctrl+2) and sees its command run, then ends the program with Alt+F4.
set -euo pipefail
program="$1"
if [[ -z "${INSIDE_XVFB:-}" ]]; then
  export INSIDE_XVFB=1
  exec timeout 80 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

work="$(mktemp -d)"
pid=""
trap 'if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS="detect_leaks=0"  # the X libraries keep their caches until exit
export TARVOLIN_E2E_LOG="$work/commands"
"$program" >"$work/out" 2>"$work/err" &
pid=$!

pixel() {  # x y -> #RRGGBB at that screen point
  convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'
}

# The main window fills 800 x 600 from the top-left corner: the grey MDI client area shows in
# its middle and the screen beyond it stays black.
shown=""
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  import -window root "$work/shot.png" 2>/dev/null || true
  if [[ -f "$work/shot.png" && "$(pixel 400 300)" == "#808080" ]]; then shown=1; break; fi
  sleep 0.2
done
if [[ -z "$shown" ]]; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
failed=0
if [[ "$(pixel 900 700)" != "#000000" ]]; then echo "the screen beyond the window is not empty"; failed=1; fi

xdotool mousemove 400 300
xdotool key ctrl+2
for _ in $(seq 1 50); do
  [[ -s "$work/commands" ]] && break
  sleep 0.1
done
if [[ "$(cat "$work/commands" 2>/dev/null)" != "ActionNy2D" ]]; then
  echo "Ctrl+2 did not run New 2D: '$(cat "$work/commands" 2>/dev/null)'"; failed=1
fi

xdotool key alt+F4
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then echo "Alt+F4 did not end the program"; failed=1; fi
wait "$pid" || { echo "the program failed"; cat "$work/err"; failed=1; }
pid=""
exit $failed
