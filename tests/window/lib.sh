# Helpers for the window tests: start the program under the test display, find its window,
# click in it, read pixels of a screenshot.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts the program in an empty working folder; sets APP_PID, WORK_DIR, ERR_FILE.
start_app() {
  local exe=$1
  WORK_DIR=$(mktemp -d)
  ERR_FILE=$(mktemp)
  (cd "$WORK_DIR" && exec env SDL_AUDIODRIVER=dummy "$exe" 2>"$ERR_FILE") &
  APP_PID=$!
  trap 'kill "$APP_PID" 2>/dev/null || true' EXIT
  WINDOW=""
  for _ in $(seq 1 100); do
    WINDOW=$(xdotool search --pid "$APP_PID" --name "Quorvane" 2>/dev/null | head -n 1 || true)
    [ -n "$WINDOW" ] && break
    sleep 0.1
  done
  [ -n "$WINDOW" ] || fail "no window appeared"
  sleep 0.5
}

stop_app() {
  kill "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
}

# Prints "x y width height" of the window's content area on the screen.
window_box() {
  xwininfo -id "$WINDOW" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# Waits until the content area has the given size.
wait_for_size() {
  local want_w=$1 want_h=$2
  for _ in $(seq 1 50); do
    read -r _ _ w h < <(window_box)
    [ "$w" = "$want_w" ] && [ "$h" = "$want_h" ] && return 0
    sleep 0.1
  done
  read -r _ _ w h < <(window_box)
  fail "window is ${w}x${h}, expected ${want_w}x${want_h}"
}

# Clicks at a point given in the window's content coordinates, holding the button a moment as a
# hand does, then nudges the pointer so that the new screen gets its settling frames.
click_in_window() {
  local x y
  read -r x y _ _ < <(window_box)
  xdotool mousemove $((x + $1)) $((y + $2))
  sleep 0.2
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
  sleep 0.2
  xdotool mousemove_relative 1 0
  sleep 0.5
}

screenshot() {
  import -window root "$1"
}

# Prints the pixel at (x, y) of a PNG as "r,g,b".
pixel_at() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# Prints the distinct colours of a rectangle of a PNG, one "#RRGGBB" a line.
colours_in() {
  local png=$1 w=$2 h=$3 x=$4 y=$5
  convert "$png" -crop "${w}x${h}+${x}+${y}" +repage -format %c histogram:info:- |
    sed -E 's/.*(#[0-9A-Fa-f]{6}).*/\1/' | tr 'a-f' 'A-F' | sort -u
}
