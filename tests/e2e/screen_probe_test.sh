#!/usr/bin/env bash
# The journeys' live look at the screen gives the very bytes of a screenshot: the fingerprint of
# an area read by the probe equals the one cut from `import` of the same screen, for areas inside,
# at a corner, over the whole screen and reaching past its edge (cut to the screen, as the
# screenshot's crop cuts it); a pixel reads as the screenshot's pixel. The journeys compare a
# fingerprint of either kind with the other's. The screen shows a picture of many colours made
# here, a plain part and the bare black beside it. On a screen of other than 8 bits a channel
# (PROBE_DEPTH=16) the probe declines (2) and the journeys' helpers take screenshots instead, so
# that their fingerprints agree there too.
#   screen_probe_test.sh SCREEN_PROBE
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" "640x480x${PROBE_DEPTH:-24}" 130 "$0" "$@"
export E2E_SCREEN_PROBE="$1"
probe="$1"
failed=0

# 300 x 200 of a fixed pattern of many colours; its right third one plain colour.
convert -seed 7 -size 300x200 plasma:fractal -fill "#3C5A78" -draw "rectangle 200,0 299,199" "$work/picture.png"
display -geometry +100+80 -title probe-picture "$work/picture.png" &
pid=$!
wait_window probe-picture || exit 1
e2e_wait_settled 640x480+0+0 "" 20 || { echo "the screen never stood still"; exit 1; }
for area in 300x200+100+80 120x90+40+30 200x150+520+400 640x480+0+0 7x5+250+130; do
  live="$(e2e_area "$area")" shot="$(e2e_shot_area "$area")"
  [[ "$live" == "$shot" ]] || { echo "$area: the probe's fingerprint $live, the screenshot's $shot"; failed=1; }
done
for point in "150 120" "399 279" "350 100" "5 5"; do
  read -r x y <<<"$point"
  live="$(e2e_live_pixel "$x" "$y")" shot="$(pixel "$x" "$y")"
  [[ "$live" == "$shot" ]] || { echo "($x, $y): the probe reads $live, the screenshot $shot"; failed=1; }
done
# The picture is on the screen at all: a part of it differs from the bare screen's.
[[ "$(pixel 150 120)" != "#000000" ]] || { echo "the picture never showed"; failed=1; }
status=0
"$probe" pixel 5 5 >/dev/null || status=$?
expected=0
[[ "${PROBE_DEPTH:-24}" == 24 ]] || expected=2
[[ $status == "$expected" ]] || { echo "on a screen of depth ${PROBE_DEPTH:-24} the probe ended with $status"; failed=1; }
kill "$pid" 2>/dev/null || true
pid=""

[[ $failed == 0 ]] && echo "1 passed, 0 failed"
exit $failed
