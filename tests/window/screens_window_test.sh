#!/usr/bin/env bash
# The screens in a real window: the menu with its coloured buttons, the about page and back, a
# game. Screenshots of each are kept for a look in $QUORVANE_SCREENSHOT_DIR (default:
# ./screenshots).
source "$(dirname "$0")/lib.sh"
exe=$1
shots=${QUORVANE_SCREENSHOT_DIR:-$PWD/screenshots}
mkdir -p "$shots"

blue="59,130,246"
menu_pixels=(12 12 "$blue" "the about button"
  662 111 "6,182,212" "the divergence preset"
  823 111 "249,115,22" "the convergence preset")

menu_left() {
  screenshot "$shots/game.png"
  [ "$(window_pixel "$shots/game.png" 12 12)" != "$blue" ]
}

start_app "$exe"
trap stop_app EXIT
wait_for_size 1000 860
wait_for_pixels "$shots/menu.png" "${menu_pixels[@]}"

click_in_window 39 17
wait_for_pixels "$shots/about.png" 500 129 "255,221,0" "the donation button"

click_in_window 495 848
wait_for_pixels "$shots/menu_again.png" "${menu_pixels[@]}"

click_play
wait_until "Play to leave the menu" menu_left

xdotool key Escape
wait_for_size 1000 860
wait_for_pixels "$shots/menu_after_game.png" "${menu_pixels[@]}"

# The shell treats a termination request as the window being closed.
kill -TERM "$APP_PID"
expect_exit_status 0
echo "ok, screenshots in $shots"
