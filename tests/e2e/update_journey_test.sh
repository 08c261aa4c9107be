#!/usr/bin/env bash
# A teacher updates the program from Help > Check for Updates. A server on 127.0.0.1 offers a
# newer release (the program with bytes added), with a what's-new text and a licence. The
# wizard goes Start, Get update, Next, I accept and Next, Next, Restart, Yes: the old program
# ends, its file equals the served one byte for byte with its mode, and the new one shows its
# main window. With the connection cut halfway, or a wrong checksum, the wizard says "Failed to
# download updates", the file stays, the program keeps running and no helper starts.
# Usage: update_journey_test.sh PROGRAM [good|cut|checksum]
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 590 "$0" "$@"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_DOCUMENTS_DIR="$work/docs"
mkdir -p "$work/docs"
kind="${2:-good}"
folder="$work/program dir"
served="$work/served"
mkdir -p "$folder" "$served"
cp "$1" "$folder/tarvolin"
chmod 0750 "$folder/tarvolin"
cp -r "$(dirname "$0")/../../resources/program/." "$folder/"
cp "$folder/tarvolin" "$served/tarvolin"
printf 'newer release\n' >> "$served/tarvolin"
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
e2e_wait_file "$work/port" 20 || { echo "the update server did not start"; exit 1; }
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
if ! e2e_wait_pixel 512 400 "$e2e_client" 30; then echo "the main window never showed"; cat "$work/err"; exit 1; fi
failed=0
# Help > Check for Updates: the second entry of the Help menu, clicked.
xdotool mousemove 256 38 click 1
sleep 1
xdotool mousemove 300 81 click 1
wizard=""
for _ in $(seq 1 100); do
  wizard="$(xdotool search --name '^Application update$' 2>/dev/null | head -1 || true)"
  [[ -n "$wizard" ]] && break
  sleep 0.3
done
[[ -n "$wizard" ]] || { echo "the wizard never showed"; cat "$work/err"; exit 1; }
sleep 1
# The billboard's top left pixel (the sky's first row, #204080) stands at the form's client
# point (9, 27): it places the form on the screen, and it is the picture we drew.
e2e_shot
shot() { [[ -n "${E2E_SHOTS:-}" ]] && cp "$work/shot.png" "$E2E_SHOTS/update-wizard-$1.png" || true; }
shot welcome
read -r bx by < <(convert "$work/shot.png" -depth 8 txt:- | grep -m1 '#204080' | sed 's/^\([0-9]*\),\([0-9]*\):.*/\1 \2/')
[[ -n "${bx:-}" ]] || { echo "the billboard is not on the screen"; exit 1; }
# The sky's bottom row is #60A0E0, 200 rows lower; the arrow's shaft is white.
[[ "$(pixel "$bx" $((by + 200)))" == "#60A0E0" ]] || { echo "the billboard's bottom row is not #60A0E0"; failed=1; }
[[ "$(pixel $((bx + 58)) $((by + 70)))" == "#FFFFFF" ]] || { echo "the billboard's arrow is missing"; failed=1; }
# Every page's action button sits at the page's (224, 224), 91 x 25: its centre.
button() { xdotool mousemove $((bx + 396)) $((by + 217)) click 1; sleep 1.5; }
button                  # Start: page 1
e2e_shot; shot version
button                  # Get update: what's new
button                  # Next: the licence
xdotool mousemove $((bx + 158)) $((by + 209)) click 1; sleep 1  # I accept
button                  # Next: the components
button                  # Next: the download
e2e_shot; shot download
# The download takes as long as the program file is big (a test build's is large): it ends on
# the last page, or with the message box for a failed download (titled as the program).
size="$(stat -c %s "$served/tarvolin")"
for _ in $(seq 1 2400); do
  kill -0 "$pid" 2>/dev/null || break
  if [[ "$kind" == good ]]; then
    arrived="$(find /tmp -maxdepth 2 -path '/tmp/nupdate-*/tarvolin' -size "${size}c" 2>/dev/null | head -1 || true)"
    [[ -n "$arrived" ]] && break
  else
    xdotool search --name '^Tarvolin 2.2$' >/dev/null 2>&1 && break
  fi
  sleep 0.2
done
sleep 3
e2e_shot; shot done
if [[ "$kind" == good ]]; then
  button                # Restart
  xdotool key Return    # Yes
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then echo "the old program did not end"; failed=1; fi
  ended="$(date +%s.%N)"
  # The journey's figure: from the old process's end to the new main window on the screen. The
  # file is compared only afterwards, so that reading the whole program twice is not counted.
  new=""
  for _ in $(seq 1 300); do new="$(pgrep -f "^$folder/tarvolin" | head -1 || true)"; [[ -n "$new" ]] && break; sleep 0.05; done
  [[ -n "$new" ]] || { echo "the new program did not start"; exit 1; }
  pid="$new"
  e2e_wait_pixel 512 400 "$e2e_client" 30 || { echo "the new program's main window never showed"; failed=1; }
  echo "old process ended -> new main window: $(echo "$(date +%s.%N) - $ended" | bc) s"
  cmp -s "$folder/tarvolin" "$served/tarvolin" || { echo "the program file was not replaced"; failed=1; }
  [[ "$(stat -c %a "$folder/tarvolin")" == 750 ]] || { echo "the program file lost its mode"; failed=1; }
  kill "$new" 2>/dev/null || true
  pid=""
else
  xdotool key Return    # the message "Failed to download updates"
  kill -0 "$pid" 2>/dev/null || { echo "the program ended"; failed=1; }
  [[ "$(sha256sum < "$folder/tarvolin")" == "$before" ]] || { echo "the program file changed"; failed=1; }
  pgrep -f nusetup.exe > /dev/null && { echo "a helper started"; failed=1; }
fi
exit $failed
