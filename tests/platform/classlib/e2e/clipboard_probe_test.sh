#!/usr/bin/env bash
# Runs the clipboard probe on its own X server and reads its picture back with xclip as another
# program would paste it: a PNG of the right size with the right pixels.
set -euo pipefail
source "$(dirname "$0")/../../../e2e/xvfb_session.sh" 800x600 60 "$0" "$@"
e2e_start "$1"
e2e_wait_for "^ready" 20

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
failed=0
size="$(identify -format '%wx%h' "$work/paste.png")"
if [[ "$size" != "40x30" ]]; then echo "picture is $size, expected 40x30"; failed=1; fi
cp "$work/paste.png" "$work/shot.png"  # what `pixel` reads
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
