#!/usr/bin/env bash
# The journeys' picture comparison on small pictures made here, whose shares are counted by hand:
# a pixel counts when some channel differs by more than 32 levels, and a pixel only one of two
# pictures of different sizes has counts too. Two identical pictures are 0 apart, which is what
# makes the skin journey fail when a skin change shows nothing new.
#   pictures_apart_test.sh PICTURES_APART
set -euo pipefail
apart="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0

# picture NAME WIDTH HEIGHT MAXIMUM SAMPLE...: a binary PPM of these samples (row by row, red,
# green, blue); two bytes each, high first, where MAXIMUM is above 255.
picture() {
  local name="$1" w="$2" h="$3" max="$4" sample
  shift 4
  printf 'P6\n%d %d\n%d\n' "$w" "$h" "$max" >"$work/$name.ppm"
  for sample in "$@"; do
    if ((max > 255)); then printf "\\x$(printf %02x $((sample >> 8)))" >>"$work/$name.ppm"; fi
    printf "\\x$(printf %02x $((sample & 255)))" >>"$work/$name.ppm"
  done
}
grey() { local n; for ((n = 0; n < $1; n++)); do printf '100 100 100 '; done; }

# Every picture is set against "base": 2x2, all four pixels grey (100, 100, 100).
# shellcheck disable=SC2046
{
  picture base 2 2 255 $(grey 4)
  picture same 2 2 255 $(grey 4)
  picture green33 2 2 255 $(grey 3) 100 133 100            # one pixel 33 above in green: 1 of 4
  picture within32 2 2 255 $(grey 3) 132 68 132            # 32 in every channel is within: none
  picture red33below 2 2 255 67 100 100 $(grey 3)          # the first pixel 33 below in red: 1 of 4
  picture allred 2 2 255 200 100 100 200 100 100 200 100 100 200 100 100  # all 4 of 4
  picture taller 2 3 255 $(grey 6)                         # 2 pixels of 6 only it has
  picture wide 3 1 255 $(grey 3)                           # they overlap in 2x1: 3 pixels of 3x2 only one has
  picture deep 2 2 65535 $(for n in 1 2 3 4 5 6 7 8 9 10 11 12; do printf '25700 '; done)  # 100 at 16 bits
}
cases=(
  "same 0.0000"
  "green33 0.2500"
  "within32 0.0000"
  "red33below 0.2500"
  "allred 1.0000"
  "taller 0.3333"
  "wide 0.5000"
  "deep 0.0000"
)
names=()
for case in "${cases[@]}"; do names+=("$work/${case%% *}.ppm"); done
got="$("$apart" "$work/base.ppm" "${names[@]}")" || { echo "pictures_apart failed"; exit 1; }
mapfile -t lines <<<"$got"
for i in "${!cases[@]}"; do
  want="$work/${cases[$i]%% *}.ppm ${cases[$i]#* }"
  [[ "${lines[$i]:-}" == "$want" ]] || { echo "expected '$want', got '${lines[$i]:-}'"; failed=1; }
done

# A file that is no PPM picture ends the comparison with an error, not a share.
printf 'GIF89a' >"$work/gif.ppm"
if "$apart" "$work/base.ppm" "$work/gif.ppm" >"$work/out" 2>&1; then
  echo "a GIF was compared: $(cat "$work/out")"; failed=1
fi
# A picture cut short is refused as well.
head -c 14 "$work/base.ppm" >"$work/short.ppm"
if "$apart" "$work/base.ppm" "$work/short.ppm" >"$work/out" 2>&1; then
  echo "a picture cut short was compared: $(cat "$work/out")"; failed=1
fi

[[ $failed == 0 ]] && echo "1 passed, 0 failed"
exit $failed
