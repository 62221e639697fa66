#!/usr/bin/env bash
# The window's start on several desktops: managers from Debian, no manager at all, and a stand-in
# that announces frame requests but never answers them, answers only after the window is mapped,
# or crashed and left its announcement behind. On each, the window must be viewable without waiting
# for an answer that does not come, show no black from its first sight on, be painted with the
# menu, end with its frame centred on the screen, close on request with status 0 and, where the
# manager tells the frame before the map, never move once seen. A termination request while the
# window is still hidden ends the program with status 0, and so does one after a manager took the
# map request and never mapped the window.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/desktops.sh"
exe=$1
WATCH=$4
STAND_IN=$5
# QUORVANE_WINDOW_MANAGERS=openbox,twm runs only these (by the name's first word).
only=${QUORVANE_WINDOW_MANAGERS:-}

DESKTOP_PIDS=()
trap stop_desktop EXIT
FAILED=()
while IFS='|' read -r -u 9 name manager ready frame moving; do
  [ -z "$only" ] || [[ ",$only," == *",${name%%,*},"* ]] || continue
  start_desktop "$name" "$manager" "$ready"
  err=$(mktemp)
  status=0
  report=$(env SDL_AUDIODRIVER=dummy "$WATCH" watch "$frame" "$exe" 2>"$err") || status=$?
  echo "$name: $report"
  [ "$status" -eq 0 ] || FAILED+=("$name: not painted, centred and closed in time ($report) $(cat "$err")")
  [[ "$report" == *" black_samples=0 "* ]] || FAILED+=("$name: black seen in the window ($report)")
  if [ "$moving" = still ] && [[ "$report" != *" moves=0 "* ]]; then
    FAILED+=("$name: the window moved after it was seen ($report)")
  fi
  if [ "$name" = "stand-in, gone" ] && grep -q "frame request" "$MANAGER_LOG"; then
    FAILED+=("$name: the frame was asked of a manager that is gone")
  fi
  if [ "$name" = "stand-in, silent" ]; then
    status=0
    report=$(env SDL_AUDIODRIVER=dummy "$WATCH" terminate "$exe" 2>"$err") || status=$?
    [ "$status" -eq 0 ] || FAILED+=("$name: a termination request at the start: $report $(cat "$err")")
  fi
  stop_desktop
done 9< <(desktop_cases)

# A manager that takes the map request and never maps: the program must not wait for the map, deaf
# to a termination request.
if [ -z "$only" ] || [[ ",$only," == *",stand-in,"* ]]; then
  start_desktop "stand-in, never mapping" "$STAND_IN never-map" stand-in
  err=$(mktemp)
  (exec env SDL_AUDIODRIVER=dummy "$exe" 2>"$err") &
  APP_PID=$!
  wait_while_running "the map request" grep -q "map request" "$MANAGER_LOG"
  kill -TERM "$APP_PID"
  if poll app_ended; then
    status=0
    wait "$APP_PID" || status=$?
    [ "$status" -eq 0 ] || FAILED+=("stand-in, never mapping: ended with status $status: $(cat "$err")")
  else
    kill -KILL "$APP_PID" 2>/dev/null || true
    FAILED+=("stand-in, never mapping: a termination request after the map request was not honoured")
  fi
  stop_desktop
fi

if [ ${#FAILED[@]} -gt 0 ]; then
  printf 'FAIL: %s\n' "${FAILED[@]}" >&2
  exit 1
fi
echo "ok"
