# Finding and ending the processes a test run started, sourced by scripts/test and by the
# journeys' shared session (tests/e2e/xvfb_session.sh).
#
# The run exports a mark, an environment variable of a value of its own, before it starts
# anything. Every process started below it inherits the mark, whoever its parent is by the end (a
# server that forked into the background, a helper whose starter has gone) and whatever process
# group or session it moved to; a program that builds its children's environment copies its own.
# So the mark finds exactly the run's processes, and never another run's beside it.
#
#   marked_processes MARK                 "PID COMMAND LINE" of each live process whose
#                                         environment holds MARK (NAME=VALUE), this shell left out
#   end_marked_processes MARK GRACE [QUIET]
#                                         waits up to GRACE seconds for the marked processes to
#                                         end by themselves; lists those still alive on standard
#                                         error (unless QUIET), ends them (TERM, then KILL after
#                                         5 s) and returns 1; returns 0 when none was left

marked_processes() {
  local files file pid
  # grep carries the mark too: it has ended, and been collected, once its output is all here.
  files="$(grep -lzxF -e "$1" /proc/[0-9]*/environ 2>/dev/null || true)"
  for file in $files; do
    pid="${file#/proc/}"
    pid="${pid%/environ}"
    [[ "$pid" != "$$" && "$pid" != "$BASHPID" && -d "/proc/$pid" ]] || continue
    echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null || true)"
  done
}


end_marked_processes() {
  local mark="$1" grace="$2" quiet="${3:-}" left deadline
  deadline=$((SECONDS + grace))
  left="$(marked_processes "$mark")"
  while [[ -n "$left" ]] && ((SECONDS < deadline)); do
    sleep 0.2
    left="$(marked_processes "$mark")"
  done
  [[ -n "$left" ]] || return 0
  [[ -n "$quiet" ]] || printf '%s\n' "$left" >&2
  local signal pids
  for signal in TERM KILL; do
    deadline=$((SECONDS + 5))
    while [[ -n "$left" ]]; do
      pids="$(cut -d' ' -f1 <<<"$left")"
      # shellcheck disable=SC2086
      kill -"$signal" $pids 2>/dev/null || true
      ((SECONDS < deadline)) || break
      sleep 0.2
      left="$(marked_processes "$mark")"
    done
  done
  return 1
}
