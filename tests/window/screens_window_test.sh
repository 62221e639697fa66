#!/usr/bin/env bash
# The screens in a real window: the menu with its coloured buttons, the about page and back, a
# game. Screenshots of each are kept for a look in $QUORVANE_SCREENSHOT_DIR (default:
# ./screenshots).
source "$(dirname "$0")/lib.sh"
exe=$1
shots=${QUORVANE_SCREENSHOT_DIR:-$PWD/screenshots}
mkdir -p "$shots"

# Pixel of a screenshot at window coordinates.
window_pixel() {
  local x y
  read -r x y _ _ < <(window_box)
  pixel_at "$1" $((x + $2)) $((y + $3))
}

expect_pixel() {
  local got
  got=$(window_pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$5: pixel ($2, $3) of $1 is $got, expected $4"
}

start_app "$exe"
trap stop_app EXIT
wait_for_size 1000 860
sleep 0.5
screenshot "$shots/menu.png"
expect_pixel "$shots/menu.png" 12 12 "59,130,246" "the about button"
expect_pixel "$shots/menu.png" 662 111 "6,182,212" "the divergence preset"
expect_pixel "$shots/menu.png" 823 111 "249,115,22" "the convergence preset"

click_in_window 39 17
screenshot "$shots/about.png"
expect_pixel "$shots/about.png" 500 129 "255,221,0" "the donation button"

click_in_window 495 848
screenshot "$shots/menu_again.png"
expect_pixel "$shots/menu_again.png" 12 12 "59,130,246" "the menu after Retour"

click_in_window 396 736
sleep 0.5
screenshot "$shots/game.png"
[ "$(window_pixel "$shots/game.png" 12 12)" != "59,130,246" ] || fail "Play left the menu on screen"

xdotool key Escape
wait_for_size 1000 860

# The shell treats a termination request as the window being closed.
kill -TERM "$APP_PID"
status=0
wait "$APP_PID" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after closing; stderr: $(cat "$ERR_FILE")"
echo "ok, screenshots in $shots"
