#!/usr/bin/env bash
# Opens the Animation menu of the real program and looks for the Create icon in the screenshot:
# every opaque pixel of the icon's PNG file must show unchanged, 16 x 16, in the open list.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 130 "$0" "$@"
program="$1"
icon="$(dirname "$0")/../../resources/icons/menu/PngImage10.png"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
e2e_start "$program"

if ! e2e_wait_pixel 512 400 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
# Animation is the second item of the menu bar, right of Simulation.
xdotool mousemove 115 33 click 1
xdotool mousemove 600 400
found="" end=$((SECONDS + 30))
while ((SECONDS < end)); do
  sleep 0.2
  e2e_shot || continue
  convert "$work/shot.png" -crop 400x200+0+0 -depth 8 rgb:"$work/top.rgb"
  found="$(python3 - "$icon" "$work/top.rgb" <<'PY'
import struct, sys, zlib
png = open(sys.argv[1], "rb").read()
at, packed = 8, b""
while at < len(png):
    length, kind = struct.unpack(">I4s", png[at:at + 8])
    if kind == b"IDAT":
        packed += png[at + 8:at + 8 + length]
    at += 12 + length
raw = zlib.decompress(packed)
opaque = []
for y in range(16):
    row = raw[y * 65:(y + 1) * 65]
    assert row[0] == 0, "the icon maker writes unfiltered rows"
    for x in range(16):
        r, g, b, a = row[1 + 4 * x:5 + 4 * x]
        if a == 255:
            opaque.append((x, y, bytes((r, g, b))))
shot, width = open(sys.argv[2], "rb").read(), 400
def at_(x, y):
    i = 3 * (y * width + x)
    return shot[i:i + 3]
for top in range(0, 200 - 16):
    for left in range(0, width - 16):
        if all(at_(left + x, top + y) == c for x, y, c in opaque):
            print(left, top)
            sys.exit(0)
PY
)"
  [[ -n "$found" ]] && break
done
failed=0
if [[ -z "$found" ]]; then
  echo "the open Animation list shows no Create icon"; failed=1
else
  read -r ix iy <<<"$found"
  # The icon stands in the list below the menu bar, at the left of its row.
  (( iy > 40 && ix > 60 )) || { echo "the icon shows at $ix,$iy, not in the open list"; failed=1; }
fi
xdotool key Escape Escape
# Alt+F4 goes to the main window once the list has closed.
e2e_wait_pixel 130 56 "$e2e_client" 30 || true
e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
exit $failed
