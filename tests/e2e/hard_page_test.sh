#!/usr/bin/env bash
# A teacher opens, through Activity > Open, a page made to be hard on the viewer: a code block
# with a blank line in it, a PNG picture of 69 bytes that declares 64 x 1,048,576 pixels, and a
# link in a font 2,900,000,000 pixels high. The page shows at once (its code in red within 15 s),
# the blank line stands between the code's lines, and the program goes on answering keys. A
# screenshot of the page is kept in $E2E_SHOTS when that names a folder.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 150 "$0" "$@"
export XDG_DATA_HOME="$work/data"
e2e_start_installed "$1"
activities="$folder/Activities"
cat >"$activities/HardPage.htm" <<'PAGE'
<html><head><title>A hard page</title></head><body>
<pre style="color:#C00000">first line of the code

third line, after a blank one</pre>
<p>A picture whose data ends early: <img src="short.png" alt="short" width="64" height="64"></p>
<p>A link in a font no screen shows: <a href="Wavelength.htm" style="font-size:2900000000px">huge</a></p>
</body></html>
PAGE
python3 - "$activities/short.png" <<'PNG'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
header = struct.pack(">IIBBBBB", 64, 1048576, 8, 6, 0, 0, 0)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(257))) + chunk(b"IEND", b"")
assert len(png) == 69
open(sys.argv[1], "wb").write(png)
PNG

keep_shot() {
  [[ -n "${E2E_SHOTS:-}" && -d "${E2E_SHOTS}" ]] && cp "$work/shot.png" "$E2E_SHOTS/$1.png" || true
}
# The rows of the page area (the right half, below the menu) that show the code's red, one per line.
red_rows() {
  convert "$work/shot.png" -crop 480x580+530+75 +repage -fill black +opaque "#C00000" -fill white -opaque "#C00000" \
    -scale 1x580! -depth 8 txt:- | awk -F'[,:]' 'NR > 1 && $0 !~ /#000000/ { print $2 }'
}

if ! e2e_wait_pixel 512 400 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
xdotool mousemove 200 400
failed=0

# Activity | Open, the menu's first item.
e2e_open_menu 215 38 || failed=1
xdotool key Down Return
e2e_wait_keyboard "Open Activity" || { cat "$work/err"; exit 1; }
xdotool type --delay 50 "HardPage.htm"
xdotool key Return
shown=0 end=$((SECONDS + 15))
while ((SECONDS < end)); do
  e2e_shot && [[ -n "$(red_rows)" ]] && { shown=1; break; }
  sleep 0.3
done
[[ $shown == 1 ]] || { echo "the page's code did not show within 15 s"; cat "$work/err"; exit 1; }
e2e_wait_settled 480x580+530+75 "" 20 || true  # all of it painted
keep_shot hard-page
# Between the first and the third line of the code lies a gap of at least a line: more than 10
# rows without red, where two lines next to each other leave a few.
gap="$(red_rows | awk 'NR > 1 && $1 - last - 1 > gap { gap = $1 - last - 1 } { last = $1 } END { print gap + 0 }')"
lines="$(red_rows | awk 'NR == 1 || $1 != last + 1 { n++ } { last = $1 } END { print n + 0 }')"
echo "the code shows in $lines bands of red, the widest gap between them $gap rows"
(( lines == 2 )) || { echo "the code does not show as two lines of text"; failed=1; }
(( gap > 10 )) || { echo "the blank line of the code is missing (gap $gap)"; failed=1; }

# The program answers: a click beside the first line of the code (no link there) and End bring
# the page's end into view, where the huge link's underline shows, a blue band 100 rows high.
blue() {
  convert "$work/shot.png" -crop 460x460+535+90 -fill black +opaque "#0000FF" -fill white -opaque "#0000FF" \
    -format "%[fx:int(mean*w*h+0.5)]" info:
}
xdotool mousemove 950 96 click 1
xdotool key End
moved=0 end=$((SECONDS + 30))
while ((SECONDS < end)); do
  e2e_shot
  (( $(blue) > 10000 )) && { moved=1; break; }
  sleep 0.3
done
keep_shot hard-page-end
[[ $moved == 1 ]] || { echo "End did not bring the huge link into view ($(blue) blue pixels)"; failed=1; }

xdotool mousemove 200 400 click 1
e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
exit $failed
