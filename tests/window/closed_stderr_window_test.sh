#!/usr/bin/env bash
# A standard error and output whose reader has gone (a closed terminal, a log reader that quit)
# lose what is written to them and nothing else. With no sound output to be had, the run writes
# failure lines at start (the update check: the test build's site cannot be reached) and at Play
# (the sound output, the usage record); first read into a file, to show that they fall due, then
# into a pipe whose reader closed before the program started: the game comes, Escape brings the
# menu back and closing ends with status 0.
source "$(dirname "$0")/lib.sh"
exe=$1
APP_ENV=(SDL_AUDIODRIVER=quorvane-no-such-driver)

read -r screen_w screen_h < <(screen_size)

# Play, the game full screen, Escape, the menu, close, status 0.
play_and_close() {
  click_play
  wait_while_running "the game to go full screen" has_size "$screen_w" "$screen_h"
  [ -z "${1:-}" ] || wait_while_running "the lines of a run without sound" "$1"
  xdotool key Escape
  wait_while_running "the menu after the game" has_size 1000 860
  close_window
  expect_exit_status 0
}

lines_written() {
  grep -q "^vérification de mise à jour ignorée : " "$ERR_FILE" &&
    grep -q "^son indisponible : impossible d'ouvrir le périphérique de sortie (" "$ERR_FILE" &&
    grep -q "^statistique d'usage ignorée : " "$ERR_FILE"
}

start_app "$exe"
play_and_close lines_written

# The reader goes before the program starts, as with `quorvane 2>&1 | head -c0`. The write end is
# opened while this script still holds the fifo for reading, and that is closed at once.
fifo=$(mktemp -d)/stderr
mkfifo "$fifo"
exec {reader}<>"$fifo"
exec {writer}>"$fifo"
exec {reader}<&-
APP_OUTPUT_FD=$writer start_app "$exe"
exec {writer}>&-
play_and_close
echo "ok"
