# Helpers of the journeys that work with the page windows, sourced after xvfb_session.sh:
#   e2e_open_activity NAME   Ctrl+O, then NAME typed into the open dialog (which starts in the
#                            Activities folder) and Return; 1, with the program's errors shown,
#                            when the dialog does not close
e2e_open_dialog_shows() {
  e2e_shot && [[ "$(pixel 512 384)" != "$e2e_client" && "$(pixel 300 384)" != "$e2e_client" ]]
}
e2e_open_activity() {
  xdotool key ctrl+o
  # The open dialog covers the middle of the screen and the client area left of the pages.
  e2e_until 60 e2e_open_dialog_shows || true
  # The name is typed once the dialog has the keyboard.
  e2e_wait_keyboard "Open Activity" || return 1
  xdotool type --delay 50 "$1"
  xdotool key Return
  # Its window goes, whatever lies behind it (a simulation may).
  gone_window "Open Activity" || { echo "the open dialog did not close"; cat "$work/err"; return 1; }
}
