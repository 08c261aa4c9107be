#!/usr/bin/env bash
# The report's screenshot reads the X server's screen: another program's window (xmessage, all
# of colour #2A7F3C at (400, 300), 200 x 100) and the root window's own pattern are in it as the
# screen shows them, beside our window (#1E3CC8 at (40, 40)) with its focused edit framed in red
# two pixels wide at (60, 70) to (160, 94). The picture covers the whole 640 x 480 screen, the
# monitor our window is on. It equals the journey's own shot of the screen everywhere but on the
# frame and within the 32 x 32 square where the arrow cursor at (500, 60) is drawn in, and the
# cursor left its mark there.
#   screenshot_probe_test.sh SCREENSHOT_PROBE
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 640x480 120 "$0" "$@"
green="#2A7F3C"
command -v xmessage >/dev/null || { echo "xmessage (x11-utils) is needed as the other program"; exit 1; }
xmessage -bg "$green" -fg "$green" -bd "$green" -geometry 200x100+400+300 "another program" &
other=$!
trap 'kill "$other" 2>/dev/null || true; if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
other_shows() { xdotool search --onlyvisible --name '^xmessage$' >/dev/null 2>&1; }
e2e_until 60 other_shows || { echo "xmessage never showed"; exit 1; }
e2e_start "$1" "$work/probe.png" "$work/go"
e2e_wait_for "^ready" 60
e2e_wait_pixel 140 100 "#1E3CC8" 60 || { echo "the probe's window never showed"; cat "$work/err"; exit 1; }
[[ "$(pixel 500 400)" == "$green" ]] || { echo "xmessage is not at (500, 400): $(pixel 500 400)"; exit 1; }
touch "$work/go"
e2e_wait_for "^saved" 60
e2e_finish
cp "$work/probe.png" "${SHOT_PICTURE:-/dev/null}" 2>/dev/null || true
python3 - "$work/probe.png" "$work/shot.png" <<'PY'
import subprocess, sys
def rgb(name):
    size = subprocess.run(["identify", "-format", "%w %h", name], capture_output=True, text=True).stdout.split()
    data = subprocess.run(["convert", name, "-depth", "8", "rgb:-"], capture_output=True).stdout
    return int(size[0]), int(size[1]), data
w, h, probe = rgb(sys.argv[1])
sw, sh, screen = rgb(sys.argv[2])
problems = []
if (w, h) != (640, 480):
    problems.append("the picture is %d x %d, not the screen's 640 x 480" % (w, h))
else:
    at = lambda data, x, y: "#%02X%02X%02X" % tuple(data[3 * (y * 640 + x):3 * (y * 640 + x) + 3])
    for x, y, colour, what in [(500, 400, "#2A7F3C", "xmessage"), (410, 310, "#2A7F3C", "xmessage"),
                               (140, 100, "#1E3CC8", "our window"), (60, 70, "#FF0000", "the frame"),
                               (61, 71, "#FF0000", "the frame's inner ring"), (159, 93, "#FF0000", "the frame")]:
        if at(probe, x, y) != colour:
            problems.append("%s at (%d, %d) is %s, not %s" % (what, x, y, at(probe, x, y), colour))
    # Everything else as the screen shows it, the root's pattern included.
    frame = lambda x, y: 60 <= x < 160 and 70 <= y < 94 and not (62 <= x < 158 and 72 <= y < 92)
    cursor = lambda x, y: 468 <= x < 532 and 28 <= y < 92
    apart = [(x, y) for y in range(480) for x in range(640) if at(probe, x, y) != at(screen, x, y)]
    stray = [(x, y) for x, y in apart if not frame(x, y) and not cursor(x, y)]
    if stray:
        problems.append("%d pixels differ from the screen outside the frame and the cursor, first %s" % (len(stray), stray[:3]))
    if not any(cursor(x, y) for x, y in apart):
        problems.append("no cursor drawn near (500, 60)")
    print("%d pixels apart from the screen, %d of them the cursor's" % (len(apart), sum(cursor(x, y) for x, y in apart)))
print("; ".join(problems) or "the picture holds the other program's window, the root and ours")
sys.exit(1 if problems else 0)
PY
