#!/usr/bin/env bash
# Runs the clipboard probe on its own X server and reads its picture back with xclip as another
# program would paste it: a PNG of the right size with the right pixels.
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

for _ in $(seq 1 200); do
  grep -q "^ready" "$work/out" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q "^ready" "$work/out"; then echo "probe never got ready"; cat "$work/out" "$work/err"; exit 1; fi

failed=0
# A loaded machine may answer late: a few tries are allowed.
for _ in $(seq 1 10); do
  if timeout 5 xclip -selection clipboard -t image/png -o >"$work/paste.png" 2>"$work/xclip" && [[ -s "$work/paste.png" ]]; then
    break
  fi
  sleep 0.3
done
if [[ "$(head -c 8 "$work/paste.png" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]]; then
  echo "no PNG on the clipboard"; cat "$work/xclip"; exit 1
fi
size="$(identify -format '%wx%h' "$work/paste.png")"
if [[ "$size" != "40x30" ]]; then echo "picture is $size, expected 40x30"; failed=1; fi

pixel() {  # x y -> #RRGGBB
  convert "$work/paste.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'
}
check() {  # x y expected
  local got; got="$(pixel "$1" "$2")"
  if [[ "$got" != "$3" ]]; then echo "pixel at $1,$2 is $got, expected $3"; failed=1; fi
}
check 0 0 "#00FF00"
check 1 0 "#FF0000"
check 19 29 "#FF0000"
check 20 0 "#0000FF"
check 39 29 "#0000FF"
exit $failed
