#!/usr/bin/env bash
# An update's helper is killed halfway: it has put the new program file in place of the old one
# and not yet the new manual (SIGKILL while it stops before keeping the old manual aside). The
# teacher then starts the program, which is the new file by now: before anything else it puts
# every old file back, and since its own file was among them it starts again from the old one.
# Its main window shows; the program running is the folder's old file byte for byte, the manual
# is the old one, and nothing of the installation is left in the folder.
# Usage: interrupted_update_test.sh PROGRAM HELPER
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 390 "$0" "$@"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_DOCUMENTS_DIR="$work/docs" TMPDIR="$work/tmp"
mkdir -p "$work/docs" "$work/tmp"
folder="$work/program dir"
downloads="$work/downloads"
mkdir -p "$folder" "$downloads"
cp "$1" "$folder/tarvolin"
chmod 0750 "$folder/tarvolin"
cp -r "$(dirname "$0")/../../resources/program/." "$folder/"
# The new release: the same program with bytes after its end (a sound executable still), and a
# manual of its own.
cp "$folder/tarvolin" "$downloads/tarvolin"
printf 'the new release' >> "$downloads/tarvolin"
printf '<html><body>The new manual</body></html>\n' > "$downloads/Manual.htm"
old_program="$(sha256sum < "$folder/tarvolin")"
new_program="$(sha256sum < "$downloads/tarvolin")"
old_manual="$(sha256sum < "$folder/Manual.htm")"

# The helper waits for a process that has ended already. Its steps for the two files: 1 the
# journal, 2 and 3 staging, 4 keeping the old program, 5 replacing it, 6 keeping the old manual.
true &
ended=$!
wait "$ended"
NUSETUP_TEST_STOP_BEFORE=6 NUSETUP_TEST_STOPPED="$work/stopped" \
  "$2" "$ended" X "$folder/tarvolin" " " "$downloads/" "tarvolin,Manual.htm" &
helper=$!
stopped="" deadline=$((SECONDS + 60))
while ((SECONDS < deadline)); do
  stopped="$(cat "$work/stopped" 2>/dev/null || true)"
  [[ -n "$stopped" ]] && break
  kill -0 "$helper" 2>/dev/null || break
  sleep 0.1
done
kill -KILL "$helper" 2>/dev/null || true
wait "$helper" 2>/dev/null || true
[[ "$stopped" == "6 keep Manual.htm" ]] || { echo "the helper did not stop before step 6: '$stopped'"; exit 1; }
[[ "$(sha256sum < "$folder/tarvolin")" == "$new_program" ]] || { echo "the kill did not leave the new program"; exit 1; }
[[ -e "$folder/.nusetup-journal" ]] || { echo "the kill left no journal"; exit 1; }

failed=0
cd "$folder"
e2e_start "$folder/tarvolin"
if ! e2e_wait_pixel 512 400 "$e2e_client" 120; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
# The process that shows the window runs the folder's file itself, not the replaced new one.
[[ "$(readlink "/proc/$pid/exe")" == "$folder/tarvolin" ]] ||
  { echo "the program runs $(readlink "/proc/$pid/exe"), not the folder's program"; failed=1; }
[[ "$(sha256sum < "$folder/tarvolin")" == "$old_program" ]] || { echo "the old program was not put back"; failed=1; }
[[ "$(sha256sum < "$folder/Manual.htm")" == "$old_manual" ]] || { echo "the manual changed"; failed=1; }
left="$(find "$folder" -maxdepth 1 -name '*nusetup*')"
[[ -z "$left" ]] || { echo "left in the program's folder: $left"; failed=1; }
grep -q "undoing the installation of process $helper" "$work/docs/NUPDATE.LOG" 2>/dev/null ||
  { echo "the update log does not tell of the undo"; cat "$work/docs/NUPDATE.LOG" 2>/dev/null; failed=1; }
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""
exit $failed
