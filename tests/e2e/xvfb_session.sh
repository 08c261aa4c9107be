# The shared part of every end-to-end journey, sourced by the journey scripts:
#   source "$(dirname "$0")/.../tests/e2e/xvfb_session.sh" WIDTHxHEIGHT SECONDS "$0" "$@"
# re-runs the calling script on an X server of its own (screen WIDTHxHEIGHT[xDEPTH], killed after
# SECONDS), then gives it a work folder ($work) removed at the end, and these helpers:
#   e2e_start PROGRAM [ARGS...]   starts the program under test in the background ($pid),
#                                 its output in $work/out and $work/err
#   e2e_start_installed PROGRAM   lays the program out in $work/program ($folder) with the
#                                 pages and folders it reads from its own folder, and starts it
#   e2e_shot                      a screenshot of the whole screen into $work/shot.png
#   pixel X Y                     "#RRGGBB" of the last screenshot at that screen point
#   e2e_wait_for PATTERN SECONDS  waits until the program's output has a line matching PATTERN
#   e2e_wait_file FILE SECONDS    waits until FILE exists and is not empty
#   e2e_wait_pixel X Y COLOUR SECONDS  takes screenshots until the screen shows COLOUR at (X, Y)
#   wait_window TITLE             waits until a window of exactly this title shows; 1 if never
#   gone_window TITLE             waits until no window of this title shows; 1 if one stays
#   e2e_close_with_alt_f4         presses Alt+F4 and waits 20 s for the program to end; 1 if not
#   e2e_finish                    waits for the program to end; 1 when it failed
e2e_screen="$1" e2e_seconds="$2"
shift 2
if [[ -z "${INSIDE_XVFB:-}" ]]; then
  export INSIDE_XVFB=1
  # A depth may be given as a third figure (WIDTHxHEIGHTxDEPTH); 24 bits otherwise.
  [[ "$e2e_screen" == *x*x* ]] || e2e_screen="${e2e_screen}x24"
  # Xvfb picks a free display itself and names it on a pipe: journeys started side by side
  # never race for one display number.
  e2e_fifo="$(mktemp -u)"
  mkfifo "$e2e_fifo"
  # Its output goes nowhere, so that a server outliving a killed journey holds no pipe of the runner.
  # -noreset: between two runs of the program no client is connected, and a server resetting
  # then refuses the next program for a moment.
  Xvfb -displayfd 3 -screen 0 "$e2e_screen" -nolisten tcp -noreset 3>"$e2e_fifo" >/dev/null 2>/dev/null &
  e2e_xvfb=$!
  read -r -t 30 e2e_display <"$e2e_fifo" || true
  rm -f "$e2e_fifo"
  [[ -n "${e2e_display:-}" ]] || { echo "Xvfb did not start"; exit 1; }
  # A desktop has a session bus; without one the bus library forks a launcher from the
  # program, and every page the program writes afterwards faults once more.
  e2e_bus=()
  command -v dbus-run-session >/dev/null && e2e_bus=(dbus-run-session --)
  # The time limit ends the journey itself; the bus goes when the journey does.
  DISPLAY=":$e2e_display" "${e2e_bus[@]}" timeout "$e2e_seconds" "$@"
  e2e_status=$?
  kill "$e2e_xvfb" 2>/dev/null
  wait "$e2e_xvfb" 2>/dev/null
  exit "$e2e_status"
fi
shift

work="$(mktemp -d)"
# The main window's client area under the first skin, where no child window covers it.
e2e_client="#ECEFF3"
pid=""
trap 'if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS="detect_leaks=0"  # the X libraries keep their caches until exit

e2e_start() {
  "$@" >"$work/out" 2>"$work/err" &
  pid=$!
}

e2e_start_installed() {
  folder="$work/program"
  mkdir -p "$folder"
  cp "$1" "$folder/tarvolin"
  cp -r "$(dirname "${BASH_SOURCE[0]}")/../../resources/program/." "$folder/"
  e2e_start "$folder/tarvolin"
}

e2e_shot() {
  import -window root "$work/shot.png" 2>/dev/null
}

pixel() {
  convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'
}

e2e_wait_for() {
  for _ in $(seq 1 $(($2 * 10))); do
    grep -q "$1" "$work/out" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the program never said '$1'"; cat "$work/out" "$work/err"; return 1
}

e2e_wait_file() {
  for _ in $(seq 1 $(($2 * 10))); do
    [[ -s "$1" ]] && return 0
    sleep 0.1
  done
  return 1
}

e2e_wait_pixel() {
  for _ in $(seq 1 $(($4 * 5))); do
    kill -0 "$pid" 2>/dev/null || break
    if e2e_shot && [[ "$(pixel "$1" "$2")" == "$3" ]]; then return 0; fi
    sleep 0.2
  done
  return 1
}

# A window's place and size on the screen, as "X Y W H".
window_geometry() {
  xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=//p' | tr '\n' ' ' | sed 's/ $//'
}
wait_window() {
  for _ in $(seq 1 150); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && { sleep 0.5; return 0; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  echo "no window '$1' showed"; cat "$work/err"; return 1
}
gone_window() {
  for _ in $(seq 1 150); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  echo "the window '$1' stayed"; return 1
}

e2e_close_with_alt_f4() {
  xdotool key alt+F4
  for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  echo "Alt+F4 did not end the program"
  return 1
}

e2e_finish() {
  local status=0
  wait "$pid" || { echo "the program failed"; cat "$work/err"; status=1; }
  pid=""
  return $status
}
