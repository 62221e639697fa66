# Helpers for the window tests: start the program under the test display, find its window,
# click in it, read pixels of a screenshot. Every wait polls for what it awaits until a deadline
# generous enough for a loaded machine, so no step depends on how fast the program is.
set -euo pipefail

# Seconds any one awaited condition may take.
WAIT_SECONDS=${QUORVANE_WINDOW_WAIT:-90}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs the given command until it succeeds; returns 1 if it still fails at the deadline.
poll() {
  local deadline=$((SECONDS + WAIT_SECONDS))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# As poll, but fails with the description of what was awaited.
wait_until() {
  local what=$1
  shift
  poll "$@" || fail "timed out after ${WAIT_SECONDS} s waiting for $what"
}

visible_window() {
  WINDOW=$(xdotool search --onlyvisible --pid "$APP_PID" --name "Quorvane" 2>/dev/null | head -n 1 || true)
  [ -n "$WINDOW" ]
}

app_ended() {
  local state
  state=$(awk '{print $3}' "/proc/$APP_PID/stat" 2>/dev/null || echo gone)
  [ "$state" = Z ] || [ "$state" = gone ]
}

# Fails at once, with the exit status, if the program has ended; $1 says what it was awaited for.
fail_if_ended() {
  local status=0
  app_ended || return 0
  wait "$APP_PID" || status=$?
  fail "the program ended with status $status before $1; stderr: $(cat "$ERR_FILE")"
}

holds_or_ended() {
  app_ended || "$@"
}

# Waits until the condition holds, and fails at once if the program ends first.
wait_while_running() {
  local what=$1
  shift
  wait_until "$what" holds_or_ended "$@"
  fail_if_ended "$what"
}

# Starts the program in an empty working folder and waits for its window, which shows only once
# its first frame is drawn; sets APP_PID, WINDOW, WORK_DIR, ERR_FILE. The program runs with SDL's
# silent audio driver, or with the arguments of `env` in the array APP_ENV when it is set; when
# APP_OUTPUT_FD is set, standard output and error both go to that descriptor instead of standard
# error going to ERR_FILE.
start_app() {
  local exe=$1
  WORK_DIR=$(mktemp -d)
  ERR_FILE=$(mktemp)
  [ -n "${APP_ENV+set}" ] || APP_ENV=(SDL_AUDIODRIVER=dummy)
  (
    cd "$WORK_DIR"
    if [ -n "${APP_OUTPUT_FD:-}" ]; then exec 1>&"$APP_OUTPUT_FD" 2>&1; else exec 2>"$ERR_FILE"; fi
    exec env "${APP_ENV[@]}" "$exe"
  ) &
  APP_PID=$!
  trap 'kill "$APP_PID" 2>/dev/null || true' EXIT
  wait_while_running "the window to show" visible_window
}

# Waits for the program to end and checks its exit status.
expect_exit_status() {
  local want=$1 status=0
  wait_until "the program to end" app_ended
  wait "$APP_PID" || status=$?
  [ "$status" -eq "$want" ] || fail "exit status $status, expected $want; stderr: $(cat "$ERR_FILE")"
}

# Asks the window to close, as its close button does (the window manager sends it the request).
close_window() {
  wmctrl -i -c "$WINDOW" || fail "the close request could not be sent"
}

stop_app() {
  kill "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
}

# Prints "x y width height" of the window's content area on the screen.
window_box() {
  xwininfo -id "$WINDOW" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# Prints "width height" of the screen.
screen_size() {
  xdotool getdisplaygeometry
}

has_size() {
  local w h
  read -r _ _ w h < <(window_box)
  [ "$w" = "$1" ] && [ "$h" = "$2" ]
}

# Waits until the content area has the given size.
wait_for_size() {
  local w h
  if ! poll has_size "$1" "$2"; then
    read -r _ _ w h < <(window_box)
    fail "window is ${w}x${h}, expected ${1}x${2}"
  fi
}

# Moves the pointer, through XTest as remote desktops do, to a point of the screen. xdotool's
# --sync awaits the motion, and there is none when the pointer is already there.
move_pointer() {
  local at
  at=$(xdotool getmouselocation --shell | awk -F= '/^[XY]=/{printf "%s ", $2}')
  [ "$at" = "$1 $2 " ] || xdotool mousemove --sync "$1" "$2"
}

# The same with a point given in the window's content coordinates.
move_pointer_in_window() {
  local x y
  read -r x y _ _ < <(window_box)
  move_pointer $((x + $1)) $((y + $2))
}

# Clicks at a point given in the window's content coordinates.
click_in_window() {
  move_pointer_in_window "$1" "$2"
  xdotool click 1
}

# The menu's Play button in the 1000 x 860 window; PLAY_X and PLAY_Y move the click elsewhere.
click_play() {
  click_in_window "${PLAY_X:-396}" "${PLAY_Y:-736}"
}

screenshot() {
  import -window root "$1"
}

# Prints the pixel at (x, y) of a PNG as "r,g,b".
pixel_at() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# Pixel of a screenshot at window coordinates.
window_pixel() {
  local x y
  read -r x y _ _ < <(window_box)
  pixel_at "$1" $((x + $2)) $((y + $3))
}

# Takes screenshots into $1 until each listed window pixel has its colour; the arguments after
# the file are groups of four: x, y, "r,g,b" and what the pixel shows.
pixels_match() {
  local shot=$1 got
  shift
  screenshot "$shot"
  while [ $# -gt 0 ]; do
    got=$(window_pixel "$shot" "$1" "$2")
    if [ "$got" != "$3" ]; then
      MISMATCH="$4: pixel ($1, $2) of $shot is $got, expected $3"
      return 1
    fi
    shift 4
  done
}

wait_for_pixels() {
  MISMATCH=""
  poll pixels_match "$@" || fail "$MISMATCH"
}

# Prints the distinct colours of a rectangle of a PNG, one "#RRGGBB" a line.
colours_in() {
  local png=$1 w=$2 h=$3 x=$4 y=$5
  convert "$png" -crop "${w}x${h}+${x}+${y}" +repage -format %c histogram:info:- |
    sed -E 's/.*(#[0-9A-Fa-f]{6}).*/\1/' | tr 'a-f' 'A-F' | sort -u
}
