#!/usr/bin/env bash
# Sending a report from the classic dialog of the real program: a raise in the main thread, an
# address typed, Send. The report goes by SMTP to a mail server on 127.0.0.1 (the mail carries
# "BugReport.zip", whose report holds the raised message) and by HTTP upload to a web server on
# 127.0.0.1 (which gets the part "el_upload_file_0"); the progress window shows meanwhile. The
# archive carries the screenshot of the whole screen.
# Then a mail server that refuses the connection: the "Error." box with the socket's story shows
# above the progress window, and Return closes it.
# SHOTS, when given, is a folder that keeps the screenshots.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh" 1024x768 240 "$0" "$@"
program="$1" zzdebug="$2" servers="$3" shots="${4:-}"
export XDG_DATA_HOME="$work/data"
mkdir -p "$work/mail" "$work/web"

# serve KIND ROOT VAR: a loopback server whose standard input stays open until the journey ends;
# its port goes into VAR.
serve() {
  local fifo="$work/$1.in"
  mkfifo "$fifo"
  /usr/bin/python3 "$servers" "$1" "$2" <"$fifo" >"$work/$1.port" 2>"$work/$1.err" &
  exec {fd}>"$fifo"
  e2e_wait_file "$work/$1.port" 30
  [[ -s "$work/$1.port" ]] || { echo "the $1 server did not start"; cat "$work/$1.err"; exit 1; }
  printf -v "$3" '%s' "$(head -1 "$work/$1.port")"
}
serve smtp "$work/mail" smtp_port
serve http "$work/web" http_port

"$zzdebug" --options-file "$work/options" DialogKind=2 LogFlags=0 TerminateButtonAction=0 \
  MailMethod=2 MailServer=127.0.0.1 MailServerPort="$smtp_port" MailSender=reporter@school.example \
  MailRecipients=developers@school.example \
  WebMethod=1 WebAddress="http://127.0.0.1:$http_port/upload/report" WebServerPort="$http_port"
export TARVOLIN_TEST_REPORTER_OPTIONS="$work/options" TARVOLIN_TEST_RAISE=main

# find_window TITLE SECONDS: waits until a window of this title (a pattern) shows; its id in
# $found, empty if none did.
find_window() {
  local deadline=$((SECONDS + $2))
  while :; do
    found="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)" || true
    [[ -z "$found" ]] && ((SECONDS < deadline)) || return 0
    sleep 0.1
  done
}
# window_gone TITLE SECONDS: waits until no window of this title shows; 1 if one still does.
window_gone() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
}
# report_dialog: waits for the report dialog until it has the keyboard, so that keys typed go to
# it; its window in $window. The sanitized program starts slowly on a busy machine.
report_dialog() {
  find_window '^Error occurred$' 150
  window="$found"
  [[ -n "$window" ]] && e2e_wait_focus "$window" 60
}
# painted ID: waits until the window's part of the screen stands still, and takes a screenshot.
# Only the pictures kept for a person depend on it: a window that keeps changing is shot as it is.
painted() {
  local area
  area="$(xdotool getwindowgeometry --shell "$1" 2>/dev/null |
    awk -F= '{ v[$1] = $2 } END { print v["WIDTH"] "x" v["HEIGHT"] "+" v["X"] "+" v["Y"] }')" || true
  [[ "$area" == [0-9]*x[0-9]*+* ]] && e2e_wait_settled "$area" "" 30 && return 0
  e2e_shot || true
}

e2e_start "$program"
report_dialog || { echo "no report dialog"; cat "$work/err"; exit 1; }
painted "$window"
[[ -z "$shots" ]] || cp "$work/shot.png" "$shots/send-dialog.png"
failed=0
# The address field has the focus; Tab reaches Send.
xdotool type --delay 20 "teacher@school.example"
xdotool key Tab Return
find_window '^Send\.$' 60
progress="$found"
if [[ -z "$progress" ]]; then
  echo "no progress window while sending"
  failed=1
else
  # The window in the middle of the screen, with its status line naming the step. It goes once
  # the mail is sent, which can be at once: its place is read first, and only if it is still there.
  if geometry="$(xdotool getwindowgeometry --shell "$progress" 2>/dev/null)"; then
    eval "$geometry"
    echo "progress window at ($X, $Y), $WIDTH x $HEIGHT"
  fi
  if [[ -n "$shots" ]]; then
    painted "$progress"
    cp "$work/shot.png" "$shots/send-progress.png"
  fi
fi

# The mail: its envelope, the archive, and the raised message in the report inside.
e2e_wait_file "$work/mail/mail1.eml" 120 || { echo "no mail arrived"; cat "$work/smtp.err"; failed=1; }
if [[ -s "$work/mail/mail1.eml" ]]; then
  /usr/bin/python3 - "$work/mail/mail1.eml" "$work/mail" <<'PY' || failed=1
import email, io, struct, sys, zipfile
message = email.message_from_binary_file(open(sys.argv[1], "rb"))
problems = []
if "developers@school.example" not in message.get("X-Envelope-To", ""):
    problems.append("envelope: %s" % message.get("X-Envelope-To"))
archives = [p for p in message.walk() if p.get_filename() == "BugReport.zip"]
if not archives:
    problems.append("no BugReport.zip in %s" % [p.get_filename() for p in message.walk()])
else:
    names = zipfile.ZipFile(io.BytesIO(archives[0].get_payload(decode=True))).namelist()
    texts = [zipfile.ZipFile(io.BytesIO(archives[0].get_payload(decode=True))).read(n) for n in names]
    if not any(b"A raise of a test run" in t for t in texts):
        problems.append("no report with the raised message among %s" % names)
    # The screenshot (SendFlags bit 4 by default): a PNG of the whole 1024 x 768 screen.
    shots = [t for n, t in zip(names, texts) if n.endswith("Screenshot.png")]
    if not shots:
        problems.append("no Screenshot.png among %s" % names)
    elif shots[0][:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", shots[0][16:24]) != (1024, 768):
        problems.append("Screenshot.png is not a PNG of the 1024 x 768 screen")
print("mail:", "; ".join(problems) or "BugReport.zip with the raised message and the screenshot")
sys.exit(1 if problems else 0)
PY
fi

# The upload: a multipart body with the archive as el_upload_file_0.
e2e_wait_file "$work/web/report" 120 || { echo "no upload arrived"; cat "$work/http.err"; failed=1; }
if [[ -s "$work/web/report" ]]; then
  if grep -aq 'name="el_upload_file_0"' "$work/web/report"; then
    echo "upload: el_upload_file_0 ($(stat -c %s "$work/web/report") bytes)"
  else
    echo "upload without el_upload_file_0"; head -c 600 "$work/web/report"; failed=1
  fi
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""

# Run 2: nobody listens on the mail port (a port just taken and given back).
closed_port="$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
"$zzdebug" --options-file "$work/options" DialogKind=2 LogFlags=0 TerminateButtonAction=0 \
  MailMethod=2 MailServer=127.0.0.1 MailServerPort="$closed_port" MailSender=reporter@school.example \
  MailRecipients=developers@school.example
e2e_start "$program"
report_dialog || { echo "no report dialog in run 2"; cat "$work/err"; exit 1; }
# The address field has the focus; Tab reaches Send.
xdotool key Tab Return
find_window '^Error\.$' 60
box="$found"
if [[ -z "$box" ]]; then
  echo "no Error. box when the mail server refused"
  failed=1
else
  painted "$box"
  [[ -z "$shots" ]] || cp "$work/shot.png" "$shots/send-error.png"
  progress="$(xdotool search --onlyvisible --name '^Send\.$' 2>/dev/null | head -1)"
  [[ -n "$progress" ]] || { echo "the progress window was gone behind the Error. box"; failed=1; }
  eval "$(xdotool getwindowgeometry --shell "$box")"
  echo "Error. box at ($X, $Y), $WIDTH x $HEIGHT"
  # Return goes to the box once it has the keyboard.
  xdotool windowactivate "$box" 2>/dev/null || true
  e2e_wait_focus "$box" 60 || failed=1
  xdotool key Return
  window_gone '^Error\.$' 60 || { echo "Return left the Error. box"; failed=1; }
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""
exit $failed
