#!/usr/bin/env bash
# A sound server that takes the connection and never answers: Play still gives the game, silent,
# with the one line of an output that cannot be opened, and the program ends at once on a
# termination request. Tried through SDL's PulseAudio driver, where the program's own asking finds
# no answer, and through ALSA's PulseAudio plug-in, where the opening hangs inside SDL itself.
source "$(dirname "$0")/lib.sh"
exe=$1
listener_exe=$3
unavailable="son indisponible : impossible d'ouvrir le périphérique de sortie ("
# An end takes a few tenths of a second, on a loaded machine too; a program that waits on the hung
# opening never ends.
TERM_SECONDS=${QUORVANE_TERM_WAIT:-1}

runtime=$(mktemp -d)
socket=$runtime/native
"$listener_exe" "$socket" &
listener_pid=$!
cleanup() {
  kill "${APP_PID:-}" 2>/dev/null || true
  kill "$listener_pid" 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT
wait_until "the stand-in server to listen" test -S "$socket"

line_written() {
  grep -q -F "$unavailable" "$ERR_FILE"
}

# Microseconds now; poll's deadline counts whole seconds, too coarse for this one.
now_us() {
  echo "${EPOCHREALTIME//[!0-9]/}"
}

ended_within() {
  local deadline=$(($(now_us) + $1 * 1000000))
  until app_ended; do
    [ "$(now_us)" -lt "$deadline" ] || return 1
    sleep 0.01
  done
}

read -r screen_w screen_h < <(screen_size)
for route in "-u SDL_AUDIODRIVER" "SDL_AUDIODRIVER=alsa"; do
  echo "through: $route"
  # shellcheck disable=SC2206 # the route is one or two words of env
  APP_ENV=($route PULSE_SERVER="unix:$socket" XDG_RUNTIME_DIR="$runtime" HOME="$runtime")
  start_app "$exe"
  trap cleanup EXIT
  wait_for_size 1000 860
  click_play
  wait_for_size "$screen_w" "$screen_h"
  wait_until "the line of an output that cannot be opened" line_written
  [ "$(grep -c "^son " "$ERR_FILE")" -eq 1 ] || fail "not one line on the sound: $(cat "$ERR_FILE")"
  kill -TERM "$APP_PID"
  if ! ended_within "$TERM_SECONDS"; then
    kill -KILL "$APP_PID" 2>/dev/null || true
    fail "the program did not end within $TERM_SECONDS s of the termination request"
  fi
  expect_exit_status 0
done
echo "ok"
