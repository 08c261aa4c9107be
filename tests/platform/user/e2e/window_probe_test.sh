#!/usr/bin/env bash
# Runs the window probe on its own X server, takes a screenshot, clicks into the probe's
# window with xdotool, and checks the pixels on the screen and the client point the probe got.
set -euo pipefail
probe="$1"
if [[ -z "${INSIDE_XVFB:-}" ]]; then
  export INSIDE_XVFB=1
  exec timeout 60 xvfb-run -a -s "-screen 0 800x600x24" "$0" "$@"
fi

work="$(mktemp -d)"
pid=""
trap 'if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS="detect_leaks=0"  # the X libraries keep their caches until exit
"$probe" >"$work/out" 2>"$work/err" &
pid=$!

wait_for() {  # pattern, seconds
  for _ in $(seq 1 $(($2 * 10))); do
    grep -q "$1" "$work/out" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "probe never said '$1'"; cat "$work/out" "$work/err"; return 1
}

pixel() {  # x y -> #RRGGBB at that screen point
  convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'
}

wait_for "^ready" 20
read -r _ _ ox oy < <(grep "^ready" "$work/out")
failed=0
check() {  # x y expected
  local got; got="$(pixel "$1" "$2")"
  if [[ "$got" != "$3" ]]; then echo "pixel at $1,$2 is $got, expected $3"; return 1; fi
}
# Client (20, 20) is red, client (200, 150) blue; left of the window is the empty screen (black).
# A loaded machine may show the window late: a few screenshots are allowed.
for attempt in $(seq 1 15); do
  import -window root "$work/shot.png"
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
wait_for "^click" 10
if ! grep -q "^click 150 60$" "$work/out"; then echo "wrong click: $(grep '^click' "$work/out")"; failed=1; fi
wait "$pid" || { echo "probe failed"; cat "$work/err"; failed=1; }
pid=""
exit $failed
