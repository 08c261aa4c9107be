#!/usr/bin/env bash
# A journey that fails leaves no X server behind: the session ends the server it started on every
# way out, a failure of the journey included.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
journey="$(mktemp)"
record="$(mktemp)"
trap 'rm -f "$journey" "$record"' EXIT
cat >"$journey" <<EOF
#!/usr/bin/env bash
set -euo pipefail
source "$here/xvfb_session.sh" 320x240 20 "\$0" "\$@"
echo "\${DISPLAY#:}" >"$record"
false
EOF
chmod +x "$journey"
if "$journey"; then echo "the failing journey passed"; exit 1; fi
display="$(cat "$record")"
[[ -n "$display" ]] || { echo "the journey never ran"; exit 1; }
for _ in $(seq 1 50); do
  DISPLAY=":$display" xdotool getdisplaygeometry >/dev/null 2>&1 || exit 0
  sleep 0.1
done
echo "the X server of display :$display outlived its failing journey"
exit 1
