# Helpers of the journeys that work with simulation windows, sourced after xvfb_session.sh:
#   e2e_menu_item X Y        opens the Simulation menu and clicks its item at (X, Y)
#   e2e_wait_dialog          waits until a dialog in the middle of the screen has the keyboard
#   e2e_new_2d_simulation    New 2D with the dialog's first entries (Return presses OK); sets
#                            ox oy (the screen point of the window's client area) and cw ch
#                            (its size), found by the picture background 0xF8EEE7
#   e2e_find_simulation      waits for the first simulation window and sets ox oy cw ch so
#   e2e_background_run X Y GEOMETRY   the length of the run of background pixels along a row
#                                     or a column cropped from the last screenshot
#   e2e_animation_menu X Y   opens the Animation menu and clicks its item at (X, Y)
#   e2e_retype TEXT          replaces the focused edit's text of up to four characters
e2e_background="#E7EEF8"

# Whether the screen shows now at (X, Y) something other than the bare client area.
e2e_not_client() {
  local colour
  colour="$(e2e_live_pixel "$1" "$2")" || return 1
  [[ -n "$colour" && "$colour" != "$e2e_client" ]]
}

e2e_menu_item() {
  # The Simulation list covers the client area when it is open; a click the program was
  # still too busy starting to take is given again.
  for _ in 1 2 3 4 5; do
    xdotool mousemove 30 33 click 1
    e2e_until 10 e2e_not_client 150 60 && break
  done
  xdotool mousemove "$1" "$2" click 1
}

e2e_wait_dialog() {
  # Dialogs open in the middle of the screen and take the keyboard. Their colour tells nothing: a
  # skin may paint a dialog in the workspace's own colour, and a look for that ran out its time.
  local focus x y w h end=$((SECONDS + 60))
  while ((SECONDS < end)); do
    focus="$(xdotool getwindowfocus 2>/dev/null)" || focus=""
    if [[ -n "$focus" ]] && read -r x y w h <<<"$(window_geometry "$focus" 2>/dev/null)" &&
      ((w < 1024 && x <= 512 && x + w > 512 && y <= 384 && y + h > 384)); then
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  # Keys go to it once it is painted whole and stands still (a busy machine paints slowly).
  e2e_wait_settled 400x300+312+234 "" 10 || true
  sleep 0.3
}

e2e_background_run() {
  convert "$work/shot.png" -crop "$3" -depth 8 txt:- |
    awk -v c="$e2e_background" 'NR > 1 && !done { if ($0 ~ c) n++; else done = 1 } END { print n }'
}

e2e_new_2d_simulation() {
  e2e_menu_item 60 55
  e2e_wait_dialog
  xdotool key Return
  e2e_find_simulation
}

e2e_find_simulation() {
  xdotool mousemove 1000 10
  local origin="" end=$((SECONDS + 90))
  while ((SECONDS < end)); do
    sleep 0.3
    e2e_shot || continue
    # The top-left corner of the box around the background's pixels, which only the client
    # area shows: the whole screen as text through awk took a busy machine many seconds a look.
    origin="$(convert "$work/shot.png" -alpha set -fill none +opaque "$e2e_background" -trim \
      -format "%X %Y" info: 2>/dev/null)" || origin=""
    origin="${origin//+/}"
    [[ -n "$origin" && "$origin" != "-1 -1" ]] && break
    origin=""
  done
  if [[ -z "$origin" ]]; then echo "no simulation window appeared"; cat "$work/err"; return 1; fi
  read -r ox oy <<<"$origin"
  # The window is measured once its painting is done.
  e2e_wait_settled 1024x768+0+0 "" 30 || true
  cw="$(e2e_background_run "$ox" "$oy" "1024x1+$ox+$oy")"
  ch="$(e2e_background_run "$ox" "$oy" "1x768+$ox+$oy")"
}

e2e_animation_menu() {
  # The Animation list covers the client area when it is open.
  xdotool mousemove 113 33 click 1
  e2e_until 10 e2e_not_client 130 56 || true
  xdotool mousemove "$1" "$2" click 1
}
e2e_retype() {
  xdotool key End BackSpace BackSpace BackSpace BackSpace
  xdotool type --delay 50 "$1"
}
