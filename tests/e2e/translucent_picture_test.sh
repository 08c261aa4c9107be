#!/usr/bin/env bash
# A teacher opens, through Activity > Open, a page of colour #3050A0 with a PNG picture of 120 x 60
# pixels of orange (255, 200, 0): its top 20 rows opaque, the middle 20 half transparent (alpha
# 128), the bottom 20 transparent. The page shows the picture blended with its colour, worked out
# per colour as S * a + D * (1 - a) with a = 128 / 255:
#   red   255 * 0.50196 +  48 * 0.49804 = 128.0 + 23.9 = 151.9 -> 152 (0x98)
#   green 200 * 0.50196 +  80 * 0.49804 = 100.4 + 39.8 = 140.2 -> 140 (0x8C)
#   blue    0 * 0.50196 + 160 * 0.49804 =   0.0 + 79.7 =  79.7 ->  80 (0x50)
# so the middle band is #988C50, the top band #FFC800 and the bottom band the page's #3050A0. A
# screenshot of the page is kept in $E2E_SHOTS when that names a folder.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 150 "$0" "$@"
export XDG_DATA_HOME="$work/data"
e2e_start_installed "$1"
activities="$folder/Activities"
cat >"$activities/Translucent.htm" <<'PAGE'
<html><head><title>A translucent picture</title></head>
<body bgcolor="#3050A0" text="white">
<p>The picture lets the page show through its lower half:</p>
<p><img src="translucent.png" alt="translucent"></p>
</body></html>
PAGE
python3 - "$activities/translucent.png" <<'PNG'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
rows = b""
for y in range(60):
    alpha = 255 if y < 20 else 128 if y < 40 else 0
    rows += b"\x00" + bytes([255, 200, 0, alpha]) * 120
header = struct.pack(">IIBBBBB", 120, 60, 8, 6, 0, 0, 0)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PNG

keep_shot() {
  [[ -n "${E2E_SHOTS:-}" && -d "${E2E_SHOTS}" ]] && cp "$work/shot.png" "$E2E_SHOTS/$1.png" || true
}
# How many pixels of a colour the page area (the right half, below the menu) shows.
count() {
  convert "$work/shot.png" -crop 480x580+530+75 -fill black +opaque "$1" -fill white -opaque "$1" \
    -format "%[fx:int(mean*w*h+0.5)]" info:
}

if ! e2e_wait_pixel 512 400 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
xdotool mousemove 200 400
failed=0

# Activity | Open, the menu's first item.
e2e_open_menu 215 38 || failed=1
xdotool key Down Return
e2e_wait_keyboard "Open Activity" || { cat "$work/err"; exit 1; }
xdotool type --delay 50 "Translucent.htm"
xdotool key Return
# The page's colour fills most of the page area once it shows.
shown=0 end=$((SECONDS + 60))
while ((SECONDS < end)); do
  e2e_shot && (( $(count "#3050A0") > 100000 )) && { shown=1; break; }
  sleep 0.3
done
[[ $shown == 1 ]] || { echo "the page did not show within 60 s"; cat "$work/err"; exit 1; }
e2e_wait_settled 480x580+530+75 "" 20 || true  # its picture painted too
keep_shot translucent-picture
opaque="$(count "#FFC800")" blended="$(count "#988C50")"
echo "the picture shows $opaque pixels of its opaque orange and $blended blended with the page"
# Each band is 120 x 20 = 2400 pixels.
(( opaque == 2400 )) || { echo "the opaque band shows $opaque pixels of #FFC800, not 2400"; failed=1; }
(( blended == 2400 )) || { echo "the half-transparent band shows $blended pixels of #988C50, not 2400"; failed=1; }
# The blended band lies right under the opaque one, and the page's colour right under that.
read -r bx by <<<"$(convert "$work/shot.png" -crop 480x580+530+75 +repage -fill black +opaque "#988C50" \
  -fill white -opaque "#988C50" -trim -format "%[fx:page.x+530] %[fx:page.y+75]" info: 2>/dev/null || echo "0 0")"
if (( bx > 0 )); then
  [[ "$(pixel $((bx + 60)) $((by - 1)))" == "#FFC800" ]] || { echo "no opaque band above the blended one"; failed=1; }
  [[ "$(pixel $((bx + 60)) $((by + 20)))" == "#3050A0" ]] ||
    { echo "the transparent band does not show the page's colour: $(pixel $((bx + 60)) $((by + 20)))"; failed=1; }
fi

xdotool mousemove 200 400 click 1
e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
exit $failed
