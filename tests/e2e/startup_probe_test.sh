#!/usr/bin/env bash
# Starts the program and the minimal Qt program of the same shape alternately on a 1920x1080 X
# server, five times each, and reports the medians of the time to the main window mapped and
# painted, of the memory at first paint and of the processor time used until then, and of the
# memory 2 s later at rest. With STARTUP_LIMITS=1 (a Release build on a quiet machine) the
# program must paint within 1.5 times the minimal program's time; with STARTUP_MEMORY_LIMITS=1
# (any build without the sanitizers, whose shadow memory would swamp the figures) both of its
# memory figures must stay within 1.5 times the minimal program's.
#   startup_probe_test.sh STARTUP_PROBE PROGRAM MINIMAL_PROGRAM
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1920x1080 240 "$0" "$@"
probe="$1" program="$2" minimal="$3"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
unset QT_QPA_PLATFORM  # the X server's platform, as a user's program gets
runs=${STARTUP_RUNS:-5}
for _ in $(seq 1 "$runs"); do
  "$probe" "$program" >>"$work/program" || { echo "the program did not start"; exit 1; }
  "$probe" "$minimal" >>"$work/minimal" || { echo "the minimal program did not start"; exit 1; }
done
median() {  # file field
  awk -v f="$2" '{for (i = 1; i < NF; ++i) if ($i == f) print $(i + 1)}' "$1" | sort -g |
    awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
failed=0
for field in mapped painted rss rest cpu; do
  p=$(median "$work/program" $field) m=$(median "$work/minimal" $field)
  ratio=$(awk -v p="$p" -v m="$m" 'BEGIN {printf "%.2f", p / m}')
  unit=ms; [[ $field == rss || $field == rest ]] && unit=kB
  echo "$field: program $p $unit, minimal Qt program $m $unit, ratio $ratio"
  limited=0
  [[ "${STARTUP_LIMITS:-0}" == 1 && $field == painted ]] && limited=1
  [[ "${STARTUP_LIMITS:-0}${STARTUP_MEMORY_LIMITS:-0}" == *1* && ($field == rss || $field == rest) ]] && limited=1
  if ((limited)) && awk -v r="$ratio" 'BEGIN {exit !(r > 1.5)}'; then
    echo "the program's $field is more than 1.5 times the minimal program's"
    failed=1
  fi
done
exit $failed
