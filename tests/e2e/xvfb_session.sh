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
#   e2e_until SECONDS COMMAND...  runs COMMAND every fifth of a second until it succeeds; 1 if
#                                 SECONDS pass first (every wait here counts by the clock: on a
#                                 busy machine a look may take a second, so a count of looks is
#                                 no known time)
#   e2e_wait_for PATTERN SECONDS  waits until the program's output has a line matching PATTERN
#   e2e_wait_file FILE SECONDS    waits until FILE exists and is not empty
#   e2e_wait_lines FILE SECONDS PATTERN...  waits until FILE has a line matching each PATTERN;
#                                 1, with the file shown, if it never has them all
#   e2e_live_pixel X Y            "#RRGGBB" of the screen as it is now at that point
#   e2e_wait_pixel X Y COLOUR SECONDS  waits until the screen shows COLOUR at (X, Y), then takes
#                                 a screenshot
#   e2e_area GEOMETRY             a fingerprint of a part (WxH+X+Y) of the screen as it is now
#   e2e_shot_area GEOMETRY        the same of the last screenshot, taken again by none
#   e2e_wait_settled GEOMETRY BEFORE SECONDS  waits until that part differs from the fingerprint
#                                 BEFORE (none: "") and two looks in a row agree there, so that
#                                 its painting is done; 1 if it never is. Then takes a screenshot
#                                 into $work/shot.png
#   e2e_open_menu X Y             clicks the menu bar at (X, Y) until the list has opened below
#                                 it and stands still (a click the program was too busy to take is
#                                 given again), so that keys go to the list; 1 if it never opens
#   wait_window TITLE [SECONDS]   waits (60 s unless given) until a window of exactly this title
#                                 shows; 1 if it never does
#   e2e_wait_keyboard TITLE       waits until a window of this title shows and has the keyboard's
#                                 focus, so that keys typed go to it; 1 if it never does
#   gone_window TITLE [SECONDS]   waits (60 s unless given) until no window of this title shows;
#                                 1 if one stays
#   e2e_wait_focus WINDOW SECONDS waits until the keyboard's focus is on WINDOW (an X window
#                                 id), so that keys sent go to it; 1 if it never is
#   e2e_close_with_alt_f4         presses Alt+F4: waits 30 s for the program's windows to go,
#                                 then 120 s for it to end (its leak report and the sanitizers'
#                                 end take a while on a busy machine); 1 if either does not
#   e2e_finish                    waits for the program to end; 1 when it failed
e2e_screen="$1" e2e_seconds="$2"
shift 2
if [[ -z "${INSIDE_XVFB:-}" ]]; then
  export INSIDE_XVFB=1
  e2e_deadline=$((SECONDS + e2e_seconds))
  source "$(dirname "${BASH_SOURCE[0]}")/../marked_processes.sh"
  # Every process of the journey carries this mark: on every way out (an end, a failure, the
  # time limit, a signal) the session ends whatever still has it, and only then removes the work
  # folder the programs write into.
  export TARVOLIN_JOURNEY="$$.$EPOCHREALTIME"
  E2E_WORK="$(mktemp -d)"
  export E2E_WORK
  e2e_fifo="$(mktemp -u)"
  e2e_xvfb=""
  e2e_end_session() {
    local left
    left="$(marked_processes "TARVOLIN_JOURNEY=$TARVOLIN_JOURNEY")"
    left="$(grep -v "^${e2e_xvfb:-x} " <<<"$left" || true)"
    [[ -z "$left" ]] || { echo "the journey's end stops what it left running:"; echo "$left"; }
    end_marked_processes "TARVOLIN_JOURNEY=$TARVOLIN_JOURNEY" 0 quiet || true
    rm -rf "$E2E_WORK" "$e2e_fifo"
  }
  trap e2e_end_session EXIT
  # A depth may be given as a third figure (WIDTHxHEIGHTxDEPTH); 24 bits otherwise.
  [[ "$e2e_screen" == *x*x* ]] || e2e_screen="${e2e_screen}x24"
  # Xvfb picks a free display itself and names it on a pipe: journeys started side by side
  # never race for one display number.
  mkfifo "$e2e_fifo"
  # The server holds none of the runner's files: its output goes nowhere and whatever else this
  # shell inherited is closed.
  # -noreset: between two runs of the program no client is connected, and a server resetting
  # then refuses the next program for a moment.
  (
    for e2e_fd in /proc/self/fd/*; do
      e2e_fd="${e2e_fd##*/}"
      if ((e2e_fd > 2)); then eval "exec $e2e_fd>&-"; fi
    done 2>/dev/null
    exec Xvfb -displayfd 3 -screen 0 "$e2e_screen" -nolisten tcp -noreset 3>"$e2e_fifo" >/dev/null 2>/dev/null
  ) &
  e2e_xvfb=$!
  read -r -t 30 e2e_display <"$e2e_fifo" || true
  [[ -n "${e2e_display:-}" ]] || { echo "Xvfb did not start"; exit 1; }
  # A desktop has a session bus; without one the bus library forks a launcher from the
  # program, and every page the program writes afterwards faults once more.
  e2e_bus=()
  command -v dbus-run-session >/dev/null && e2e_bus=(dbus-run-session --)
  # The time limit, counted from the session's start, ends the journey itself (a kill 10 s later
  # if it will not end); the test's own limit in CMakeLists.txt leaves 30 s beyond it for that
  # and for the session's end, which a kill by ctest would skip.
  e2e_status=0 e2e_left=$((e2e_deadline - SECONDS))
  ((e2e_left > 0)) || e2e_left=1  # 0 would be no limit at all
  DISPLAY=":$e2e_display" "${e2e_bus[@]}" timeout -k 10 "$e2e_left" "$@" || e2e_status=$?
  ((e2e_status != 124 && e2e_status != 137)) || echo "the journey ran past its ${e2e_seconds} s"
  exit "$e2e_status"
fi
shift

work="${E2E_WORK:-$(mktemp -d)}"
# The main window's client area under the first skin, where no child window covers it.
e2e_client="#ECEFF3"
pid=""
# The program under test goes at once; the session's end takes whatever else is left.
trap 'if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi' EXIT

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

e2e_until() {
  local end=$((SECONDS + $1))
  shift
  while ((SECONDS < end)); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

e2e_wait_for() {
  local end=$((SECONDS + $2))
  while ((SECONDS < end)); do
    grep -q "$1" "$work/out" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  # The program may have said it just before it ended.
  grep -q "$1" "$work/out" && return 0
  echo "the program never said '$1'"; cat "$work/out" "$work/err"; return 1
}

e2e_wait_file() {
  local end=$((SECONDS + $2))
  while ((SECONDS < end)); do
    [[ -s "$1" ]] && return 0
    sleep 0.1
  done
  [[ -s "$1" ]]
}

e2e_wait_lines() {
  local file="$1" end=$((SECONDS + $2)) pattern missing
  shift 2
  while ((SECONDS < end)); do
    missing=""
    for pattern in "$@"; do grep -q -- "$pattern" "$file" 2>/dev/null || missing=1; done
    [[ -n "$missing" ]] || return 0
    sleep 0.1
  done
  echo "$file never had all of: $*"
  cat "$file" 2>/dev/null || true
  return 1
}

# The screen as it is now, read by the compiled probe the test names in E2E_SCREEN_PROBE where
# the screen has 8 bits a channel, from a fresh screenshot otherwise. The waits look many times:
# a screenshot written and read back costs a busy machine a second or more, the probe
# milliseconds. Both give the same bytes, so that a fingerprint of either matches the other's.
e2e_live_pixel() {
  if [[ -n "${E2E_SCREEN_PROBE:-}" ]] && "$E2E_SCREEN_PROBE" pixel "$1" "$2" 2>/dev/null; then return 0; fi
  e2e_shot && pixel "$1" "$2"
}

e2e_wait_pixel() {
  local end=$((SECONDS + $4))
  while ((SECONDS < end)); do
    kill -0 "$pid" 2>/dev/null || break
    if [[ "$(e2e_live_pixel "$1" "$2")" == "$3" ]]; then
      e2e_shot
      return 0
    fi
    sleep 0.2
  done
  return 1
}

e2e_area() {
  local sum
  if [[ -n "${E2E_SCREEN_PROBE:-}" ]] &&
    sum="$("$E2E_SCREEN_PROBE" area "$1" 2>/dev/null | md5sum | cut -c1-32; exit "${PIPESTATUS[0]}")"; then
    echo "$sum"
    return 0
  fi
  e2e_shot && e2e_shot_area "$1"
}

e2e_shot_area() {
  convert "$work/shot.png" -crop "$1" +repage -depth 8 rgb:- | md5sum | cut -c1-32
}

e2e_wait_settled() {
  local last="" now end=$((SECONDS + $3)) status=1
  while ((SECONDS < end)); do
    now="$(e2e_area "$1")" || now=""
    [[ -n "$now" && "$now" != "$2" && "$now" == "$last" ]] && { status=0; break; }
    last="$now"
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  e2e_shot || true
  return $status
}

e2e_open_menu() {
  local area="150x120+$(($1 - 6))+45" before
  before="$(e2e_area "$area")"
  for _ in 1 2 3; do
    xdotool mousemove "$1" "$2" click 1
    e2e_wait_settled "$area" "$before" 10 && return 0
  done
  echo "the menu at ($1, $2) never opened"; return 1
}

# A window's place and size on the screen, as "X Y W H".
window_geometry() {
  xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=//p' | tr '\n' ' ' | sed 's/ $//'
}
wait_window() {
  local end=$((SECONDS + ${2:-60}))
  while ((SECONDS < end)); do
    # A window just mapped may not take keys for a moment: the pause keeps the callers' typing
    # from going astray; whatever they check afterwards they wait for by the clock.
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && { sleep 0.5; return 0; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  echo "no window '$1' showed"; cat "$work/err"; return 1
}
gone_window() {
  local end=$((SECONDS + ${2:-60}))
  while ((SECONDS < end)); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
  echo "the window '$1' stayed"; return 1
}

e2e_wait_keyboard() {
  local window
  wait_window "$1" || return 1
  window="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)" || true
  [[ -n "$window" ]] || { echo "the window '$1' went"; return 1; }
  e2e_wait_focus "$window" 30
}

e2e_wait_focus() {
  local end=$((SECONDS + $2))
  while ((SECONDS < end)); do
    [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the keyboard's focus never came to window $1"; return 1
}

e2e_close_with_alt_f4() {
  xdotool key alt+F4
  local end=$((SECONDS + 30))
  while ((SECONDS < end)); do
    kill -0 "$pid" 2>/dev/null || return 0
    xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1 || break
    sleep 0.1
  done
  if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then
    echo "Alt+F4 did not close the program's windows"
    return 1
  fi
  end=$((SECONDS + 120))
  while ((SECONDS < end)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  echo "the program did not end after its windows closed"
  return 1
}


e2e_finish() {
  local status=0
  wait "$pid" || { echo "the program failed"; cat "$work/err"; status=1; }
  pid=""
  return $status
}
