# Desktops for the window's start, each on an X display of its own: a window manager from Debian,
# none at all, or the stand-in manager of the tests. Sourced after lib.sh by the window-manager test
# and the start benchmark; they set WATCH and STAND_IN to the two test tools first.

# name | manager command | how it shows it is ready | the frame it draws | may the window move once seen
# The frame is "extents" where the manager announces it (_NET_FRAME_EXTENTS), "reparent" where it
# only puts the window into a frame window of its own, "none" where there is none. The window must
# not move once seen where the manager tells the frame before the map.
desktop_cases() {
  cat <<EOF
none||none|none|still
openbox|openbox|ewmh|extents|still
icewm|icewm|ewmh|extents|still
fluxbox|fluxbox|ewmh|extents|once
awesome|awesome|ewmh|extents|once
twm|twm|redirect|reparent|once
stand-in, silent|$STAND_IN silent|stand-in|none|still
stand-in, answering after the map|$STAND_IN after-map|stand-in|extents|once
stand-in, gone|$STAND_IN gone|stand-in|none|still
EOF
}

# Starts Xvfb on a free display number and the named manager on it; sets DISPLAY, DESKTOP_PIDS
# and MANAGER_LOG (what the manager writes).
start_desktop() {
  local name=$1 manager=$2 ready=$3 number_file home
  number_file=$(mktemp)
  MANAGER_LOG=$(mktemp)
  # -displayfd takes the first free number and writes it once the server is ready.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$number_file" 2>/dev/null &
  DESKTOP_PIDS=($!)
  wait_until "the display for $name" test -s "$number_file"
  export DISPLAY=":$(head -n 1 "$number_file")"
  [ -n "$manager" ] || return 0
  # Managers write their settings into the home folder: a fresh one each time.
  home=$(mktemp -d)
  # In a session of its own, so that what it starts (a message bus, say) ends with it.
  HOME=$home XDG_CONFIG_HOME=$home/.config setsid $manager >"$MANAGER_LOG" 2>&1 &
  DESKTOP_PIDS+=($!)
  if [ "$ready" = stand-in ]; then
    wait_until "$name to announce itself" grep -q ready "$MANAGER_LOG"
  else
    "$WATCH" await-manager "$ready" || fail "$name did not start: $(cat "$MANAGER_LOG")"
  fi
}

# The manager first, while its display is still there (some wait for their display on a term
# request that comes after it is gone); it has nothing to save, so it is killed outright, with
# everything in its session.
stop_desktop() {
  local i
  for ((i = ${#DESKTOP_PIDS[@]} - 1; i >= 0; i--)); do
    if [ "$i" -gt 0 ]; then
      kill -KILL -- "-${DESKTOP_PIDS[i]}" 2>/dev/null || kill -KILL "${DESKTOP_PIDS[i]}" 2>/dev/null || true
    else
      kill "${DESKTOP_PIDS[i]}" 2>/dev/null || true
    fi
    wait "${DESKTOP_PIDS[i]}" 2>/dev/null || true
  done
  DESKTOP_PIDS=()
}
