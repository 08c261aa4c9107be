#!/usr/bin/env bash
# A teacher opens four 2D simulations (Ctrl+2, Return) and leaves the program alone, the mouse
# resting over the simulations. Over the next 10 s all the program's threads together use less
# than 1% of a processor (100 ms of processor time, or IDLE_LIMIT_MS): nothing ticks when
# nothing happens.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 420 "$0" "$@"
source "$(dirname "$0")/simulation_helpers.sh"
program="$1"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
e2e_start "$program"
if ! e2e_wait_pixel 512 400 "$e2e_client" 90; then echo "the main window never showed"; cat "$work/err"; exit 1; fi

# The four windows fill the client area two by two; each shows the picture's background beside
# its field once it is drawn.
quarters_drawn() {
  e2e_shot || return 1
  PYTHONPATH="$(dirname "$0")" python3 - "$work/shot.png" "${e2e_background:1}" <<'EOF'
import sys
from ppm import convert_ppm
w, h, pixels = convert_ppm([sys.argv[1]])
colour = bytes.fromhex(sys.argv[2])
def shows(left, top, width, height):
    for y in range(top, top + height):
        row = pixels[3 * (w * y + left):3 * (w * y + left + width)]
        at = row.find(colour)
        while at >= 0:
            if at % 3 == 0:
                return True
            at = row.find(colour, at + 1)
    return False
print(sum(shows(x, y, 512, 340) for x, y in ((0, 60), (512, 60), (0, 420), (512, 420))))
EOF
}
# The dialog is a window of its own on the screen.
windows_shown() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
for i in 1 2 3 4; do
  shown=$(windows_shown)
  xdotool key ctrl+2
  end=$((SECONDS + 60))
  while ((SECONDS < end)); do
    (($(windows_shown) > shown)) && break
    sleep 0.2
  done
  # A dialog just mapped may not take keys for a moment; the drawing is waited for below.
  sleep 0.5
  xdotool key Return
  xdotool mousemove 700 500
  end=$((SECONDS + 90))
  while ((SECONDS < end)); do
    [[ "$(quarters_drawn)" -ge $i ]] && break
    sleep 0.5
  done
  if [[ "$(quarters_drawn)" -lt $i ]]; then echo "simulation $i was never drawn"; cat "$work/err"; exit 1; fi
done

# Processor time of all threads, in milliseconds, from the scheduler's own count.
processor_ms() { cat /proc/"$pid"/task/*/schedstat | awk '{ns += $1} END {printf "%.1f\n", ns / 1e6}'; }
threads() { for t in /proc/"$pid"/task/*; do echo "$(basename "$t") $(cat "$t/comm") $(cut -d' ' -f1 "$t/schedstat")"; done; }
# The last picture is computed and shown in a burst: the rest begins once a second passes with
# less than 50 ms used.
end=$((SECONDS + 60))
while ((SECONDS < end)); do
  start=$(processor_ms)
  sleep 1
  awk -v a="$start" -v b="$(processor_ms)" 'BEGIN {exit !(b - a < 50)}' && break
done
threads >"$work/before"
before=$(processor_ms)
sleep 10  # the span measured, not a wait
after=$(processor_ms)
threads >"$work/after"
used=$(awk -v a="$before" -v b="$after" 'BEGIN {printf "%.1f", b - a}')
echo "processor time over 10 s at rest with four simulations: $used ms"
failed=0
limit=${IDLE_LIMIT_MS:-100}
if awk -v u="$used" -v l="$limit" 'BEGIN {exit !(u >= l)}'; then
  echo "the program at rest used $used ms of processor time in 10 s, the limit is $limit ms; by thread:"
  awk 'NR == FNR {was[$1] = $3; next} {d = ($3 - was[$1]) / 1e6; if (d > 1) printf "  %s %s %.1f ms\n", $1, $2, d}' \
    "$work/before" "$work/after"
  failed=1
fi
e2e_close_with_alt_f4 || failed=1
e2e_finish || failed=1
exit $failed
