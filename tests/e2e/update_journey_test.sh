#!/usr/bin/env bash
# A teacher updates the program from Help > Check for Updates. A server on 127.0.0.1 offers a
# newer release (the program with its version data raised), with a what's-new text and a licence. The
# wizard goes Start, Get update, Next, I accept and Next, Next, Restart, Yes: the old program
# ends without a leak report in its log, its file equals the served one byte for byte with its
# mode, and the new one shows its main window. With the connection cut halfway, or a wrong
# checksum, the wizard says "Failed to download updates", the file stays, the program keeps
# running and no helper starts.
# The restart probe times the way from the old process's end to the new main window painted;
# with RESTART_LIMITS=1 (a Release build on a quiet machine) it must take under 2 s.
# busy: as good, but another helper (HELPER) is installing a new manual into the folder when the
# teacher answers Yes: it holds the folder, stopped before it replaces the manual. The program's
# own helper waits for the folder without touching a file; once the other one goes on and ends,
# it installs the program. Both files end new, and nothing else is left in the folder.
# Usage: update_journey_test.sh PROGRAM [good|cut|checksum|busy] RESTART_PROBE HELPER
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 1270 "$0" "$@"
# The run's temporary folder lies in the journey's own, apart from other people's runs.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_DOCUMENTS_DIR="$work/docs" TMPDIR="$work/tmp"
mkdir -p "$work/docs" "$work/tmp"
kind="${2:-good}"
probe="${3:-}"
helper="${4:-}"
succeeds=0
[[ "$kind" == good || "$kind" == busy ]] && succeeds=1
folder="$work/program dir"
served="$work/served"
mkdir -p "$folder" "$served"
cp "$1" "$folder/tarvolin"
chmod 0750 "$folder/tarvolin"
cp -r "$(dirname "$0")/../../resources/program/." "$folder/"
cp "$folder/tarvolin" "$served/tarvolin"
# The newer release: the same program with its file and product versions one release higher, in
# the fixed part and in the version texts, patched in place so the file stays a sound executable.
python3 - "$served/tarvolin" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.find(b"TVVI")
while at >= 0 and struct.unpack_from("<I", data, at + 8)[0] != 0xFEEF04BD:
    at = data.find(b"TVVI", at + 1)
assert at >= 0, "no version data"
length = struct.unpack_from("<I", data, at + 4)[0]
# The release is the high word of the file's and the product's least significant version words.
for field in (at + 20, at + 28):
    struct.pack_into("<I", data, field, struct.unpack_from("<I", data, field)[0] + 0x10000)
block = bytes(data[at:at + length])
old = block.split(b"FileVersion\0", 1)[1].split(b"\0", 1)[0]
parts = old.split(b".")
parts[2] = str(int(parts[2]) + 1).encode()
new = b".".join(parts)
assert len(new) == len(old), "the raised version text must keep its length"
block = block.replace(b"\0" + old + b"\0", b"\0" + new + b"\0")
data[at:at + length] = block
open(sys.argv[1], "wb").write(data)
print("served version", new.decode())
PY
# The control file's byte sum: 0xFFFFFFFF plus every byte, as a signed 32-bit number.
sum() { python3 -c 'import sys; s = (0xFFFFFFFF + sum(open(sys.argv[1], "rb").read())) & 0xFFFFFFFF; print(s - (1 << 32) if s >> 31 else s)' "$1"; }
newsum="$(sum "$served/tarvolin")"
[[ "$kind" == checksum ]] && newsum=$((newsum + 1))
printf 'What is new: the update wizard.\n' > "$served/news.txt"
printf 'Use it in class.\n' > "$served/eula.txt"
# The tests' loopback server: it names its port and ends when its input closes.
mkfifo "$work/server.in"
python3 "$(dirname "$0")/../platform/net/loopback_server.py" http "$served" < "$work/server.in" > "$work/port" 2>&1 &
exec 5> "$work/server.in"
e2e_wait_file "$work/port" 30 || { echo "the update server did not start"; exit 1; }
port="$(head -1 "$work/port")"
base="http://127.0.0.1:$port"
path="/tarvolin"
[[ "$kind" == cut ]] && path="/cut/tarvolin"
cat > "$served/tarvolin.inf" <<INF
[update]
newchecksum=$(sum "$served/tarvolin")
localversion={app}/tarvolin
descr=A newer release
[whatsnew]
file=$base/news.txt
[eula]
file=$base/eula.txt
[files]
count=1
[file1]
url=$base$path
targetdir={app}
localversion={app}/tarvolin
newchecksum=$newsum
descr=The program
[application]
appupdate=1
appname=tarvolin
appcomps=tarvolin
INF
before="$(sha256sum < "$folder/tarvolin")"
cd "$folder"
TARVOLIN_TEST_UPDATE_URL="$base/tarvolin.inf" e2e_start "$folder/tarvolin"
if ! e2e_wait_pixel 512 400 "$e2e_client" 120; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
failed=0
# Help > Check for Updates: the second entry of the Help menu, clicked.
e2e_open_menu 256 38 || failed=1
xdotool mousemove 300 81 click 1
wizard="" deadline=$((SECONDS + 60))
while ((SECONDS < deadline)); do
  wizard="$(xdotool search --name '^Application update$' 2>/dev/null | head -1 || true)"
  [[ -n "$wizard" ]] && break
  sleep 0.3
done
[[ -n "$wizard" ]] || { echo "the wizard never showed"; cat "$work/err"; exit 1; }
# The wizard's place on the screen, "WxH+X+Y"; what it shows is read once it stands still.
wizard_area="$(xdotool getwindowgeometry --shell "$wizard" |
  awk -F= '{ v[$1] = $2 } END { print v["WIDTH"] "x" v["HEIGHT"] "+" v["X"] "+" v["Y"] }')"
e2e_wait_settled "$wizard_area" "" 60 || true
# The billboard's top left pixel (the sky's first row, #204080) stands at the form's client
# point (9, 27): it places the form on the screen, and it is the picture we drew.
e2e_shot
shot() { [[ -n "${E2E_SHOTS:-}" ]] && cp "$work/shot.png" "$E2E_SHOTS/update-wizard-$1.png" || true; }
# A page kept only for a person to look at: taken only when the pictures are kept.
look() { [[ -z "${E2E_SHOTS:-}" ]] || { e2e_shot; shot "$1"; }; }
shot welcome
read -r bx by < <(convert "$work/shot.png" -depth 8 txt:- | grep -m1 '#204080' | sed 's/^\([0-9]*\),\([0-9]*\):.*/\1 \2/')
[[ -n "${bx:-}" ]] || { echo "the billboard is not on the screen"; exit 1; }
# The sky's bottom row is #60A0E0, 200 rows lower; the arrow's shaft is white.
billboard() {
  [[ "$(pixel "$bx" "$by")" == "#204080" ]] || { echo "$1: the billboard's top row is not #204080"; failed=1; }
  [[ "$(pixel "$bx" $((by + 200)))" == "#60A0E0" ]] || { echo "$1: the billboard's bottom row is not #60A0E0"; failed=1; }
  [[ "$(pixel $((bx + 58)) $((by + 70)))" == "#FFFFFF" ]] || { echo "$1: the billboard's arrow is missing"; failed=1; }
}
billboard "page 0"
# Every page's action button sits at the page's (224, 224), 91 x 25: its centre.
# Each click is followed by its page: the wizard shows something else (a page being downloaded
# changes all the time, so it is given 10 s to stand still and then taken as it is).
click_and_wait() {  # click_and_wait X Y
  local was deadline=$((SECONDS + 60))
  was="$(e2e_area "$wizard_area")"
  xdotool mousemove "$1" "$2" click 1
  while ((SECONDS < deadline)); do [[ "$(e2e_area "$wizard_area")" != "$was" ]] && break; sleep 0.2; done
  e2e_wait_settled "$wizard_area" "" 10 || true
}
button() { click_and_wait $((bx + 396)) $((by + 217)); }
button                  # Start: page 1
e2e_shot; shot version
billboard "page 1"
button                  # Get update: what's new
look whatsnew
button                  # Next: the licence
click_and_wait $((bx + 158)) $((by + 209))  # I accept
look licence
button                  # Next: the components
button                  # Next: the download
e2e_shot; shot download
# The download takes as long as the program file is big (a test build's is large): it ends on
# the last page, or with the message box for a failed download (titled as the program).
size="$(stat -c %s "$served/tarvolin")"
deadline=$((SECONDS + 600))
while ((SECONDS < deadline)); do
  kill -0 "$pid" 2>/dev/null || break
  if ((succeeds)); then
    arrived="$(find "$work/tmp" -maxdepth 2 -path "$work/tmp/nupdate-*/tarvolin" -size "${size}c" 2>/dev/null | head -1 || true)"
    [[ -n "$arrived" ]] && break
  else
    xdotool search --onlyvisible --name '^Tarvolin 2.2$' >/dev/null 2>&1 && break
  fi
  sleep 0.2
done
# The last page, or the message box, once painted.
e2e_wait_settled "$wizard_area" "" 60 || true
e2e_shot; shot done
if ((succeeds)); then
  # Restart; given again when the program, still checking the file, had not yet shown the page.
  box=""
  for _ in 1 2 3; do
    button
    deadline=$((SECONDS + 30))
    while ((SECONDS < deadline)); do
      box="$(xdotool search --onlyvisible --name '^Tarvolin 2.2$' 2>/dev/null | head -1 || true)"
      [[ -n "$box" ]] && break 2
      sleep 0.2
    done
  done
  # The journey's figure: from the old process's end to the new main window painted, timed by
  # the probe, which watches from before the answer. The file is compared only afterwards, so
  # that reading the whole program twice is not counted.
  # It is given 240 s for each half: the old program's end (in the busy kind after the other
  # helper has gone on) and the new one's start, sanitized on a busy machine.
  "$probe" "$pid" "${e2e_client#\#}" 240 > "$work/restart" 2>&1 &
  watcher=$!
  # The answer waits until the probe watches: once connected, it sleeps between its looks.
  deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)) && kill -0 "$watcher" 2>/dev/null; do
    [[ "$(cat "/proc/$watcher/wchan" 2>/dev/null)" == *nanosleep* ]] && break
    sleep 0.05
  done
  # The question box, titled as the program: its two buttons and their margins need 180 pixels,
  # and the question beside the icon widens it past that. A box without its text stays narrow.
  if [[ -z "$box" ]]; then
    echo "the restart question never showed"
    failed=1
  else
    width="$(xdotool getwindowgeometry "$box" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')"
    (( width > 200 )) || { echo "the restart question box is $width pixels wide: its text is missing"; failed=1; }
  fi
  look question
  [[ -z "$box" ]] || e2e_wait_focus "$box" 60 || failed=1
  if [[ "$kind" == busy ]]; then
    # The other installation: a new manual, its helper stopped before it replaces the old one
    # (its steps: 1 the journal, 2 staging, 3 keeping the old manual, 4 replacing it). The program
    # it starts afterwards is none, so that the one new main window is the updated program's.
    mkdir -p "$work/other"
    printf '<html><body>The other update</body></html>\n' > "$work/other/Manual.htm"
    other_manual="$(sha256sum < "$work/other/Manual.htm")"
    old_manual="$(sha256sum < "$folder/Manual.htm")"
    true &
    ended=$!
    wait "$ended"
    NUSETUP_TEST_STOP_BEFORE=4 NUSETUP_TEST_STOPPED="$work/stopped" \
      "$helper" "$ended" X "$folder/no program" " " "$work/other/" "Manual.htm" > /dev/null 2>&1 &
    other=$!
    e2e_wait_file "$work/stopped" 60 || { echo "the other helper never stopped"; exit 1; }
  fi
  xdotool key Return    # Yes
  if [[ "$kind" == busy ]]; then
    # The program's helper, once it has the folder open to wait for it: the folder is as the
    # other installation left it, and the program not yet replaced.
    own="" deadline=$((SECONDS + 60))
    while ((SECONDS < deadline)); do
      own="$(pgrep -f "^$work/tmp/nupdate-.*/nusetup.exe" | head -1 || true)"
      # Read whole before the search: a search that stops at its first find would end the
      # reading with a broken pipe, and the pipeline would count as failed.
      open=""
      [[ -z "$own" ]] || open="$(for fd in /proc/"$own"/fd/*; do readlink "$fd"; done 2>/dev/null || true)"
      if [[ -n "$own" ]] && grep -qxF "$folder" <<< "$open"; then
        break
      fi
      own=""
      sleep 0.2
    done
    [[ -n "$own" ]] || { echo "the program's helper never waited for the folder"; failed=1; }
    [[ "$(sha256sum < "$folder/tarvolin")" == "$before" ]] || { echo "the program was replaced while another helper held the folder"; failed=1; }
    [[ "$(sha256sum < "$folder/Manual.htm")" == "$old_manual" ]] || { echo "the other helper went on by itself"; failed=1; }
    rm -f "$work/stopped"
    wait "$other" || { echo "the other helper failed"; failed=1; }
  fi
  wait "$watcher" || { echo "the new program's main window never showed: $(cat "$work/restart")"; cat "$work/err"; exit 1; }
  read -r _ mapped _ painted _ cpu _ new < "$work/restart"
  pid="$new"
  echo "old process ended -> new main window mapped $mapped ms, painted $painted ms (its processor time $cpu ms; load $(cut -d' ' -f1-3 /proc/loadavg))"
  if [[ "${RESTART_LIMITS:-0}" == 1 ]] && awk -v p="$painted" 'BEGIN {exit !(p >= 2000)}'; then
    echo "the restart took 2 s or more"
    failed=1
  fi
  [[ "$(readlink "/proc/$new/exe")" == "$folder/tarvolin" ]] || { echo "the new window is not the folder's program"; failed=1; }
  # The old process ended as after a plain exit: no leak report in the log beside the program.
  if grep -q "Memory Leak" "$folder/tarvolin.elf" 2>/dev/null; then
    echo "the old process left a leak report at its end:"
    grep -A3 "Memory Leak" "$folder/tarvolin.elf" | head -20
    failed=1
  fi
  cmp -s "$folder/tarvolin" "$served/tarvolin" || { echo "the program file was not replaced"; failed=1; }
  [[ "$(stat -c %a "$folder/tarvolin")" == 750 ]] || { echo "the program file lost its mode"; failed=1; }
  if [[ "$kind" == busy ]]; then
    [[ "$(sha256sum < "$folder/Manual.htm")" == "$other_manual" ]] || { echo "the other update's manual is not in place"; failed=1; }
    left="$(find "$folder" -maxdepth 1 -name '*nusetup*')"
    [[ -z "$left" ]] || { echo "left in the program's folder: $left"; failed=1; }
  fi
  pid="$new"
else
  # The message "Failed to download updates", closed by Return once it has the keyboard.
  box="$(xdotool search --onlyvisible --name '^Tarvolin 2.2$' 2>/dev/null | head -1 || true)"
  [[ -z "$box" ]] || e2e_wait_focus "$box" 60 || failed=1
  xdotool key Return
  gone_window "Tarvolin 2.2" || failed=1
  kill -0 "$pid" 2>/dev/null || { echo "the program ended"; failed=1; }
  [[ "$(sha256sum < "$folder/tarvolin")" == "$before" ]] || { echo "the program file changed"; failed=1; }
  compgen -G "$work/tmp/nupdate-*/nusetup.exe" > /dev/null && { echo "a helper was written"; failed=1; }
  pgrep -f "^$work/tmp/nupdate-.*/nusetup.exe" > /dev/null && { echo "a helper started"; failed=1; }
fi
# The program ends here, and the reporter's helper with it: waited for by the clock, so that the
# session's end finds nothing of theirs left.
if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
  ending="$pid $({ pgrep -P "$pid" || true; } | tr '\n' ' ')"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true  # a child of this shell is collected; the restarted one is not
  deadline=$((SECONDS + 60))
  for process in $ending; do
    while ((SECONDS < deadline)) && kill -0 "$process" 2>/dev/null; do sleep 0.1; done
  done
  pid=""
fi
exit $failed
