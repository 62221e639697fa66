#!/usr/bin/env bash
# Launch → viewable → painted menu of the program's window on each desktop, for several builds of
# the program run in turn (one run of each, then again), so that they share the machine's moments.
# Prints per desktop and build the medians over the runs, the runs with black seen, the moves
# after first sight and how far off centre the frame ended (last run).
#
#   bench/window_start.sh TOOLS_DIR RUNS EXE [EXE...]
#
# TOOLS_DIR is a build's tests folder (window_watch, stand_in_manager). Managers that are not
# installed are left out. Nothing here is a test: it only measures.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/window/lib.sh"
source "$here/../tests/window/desktops.sh"
WATCH=$1/window_watch
STAND_IN=$1/stand_in_manager
runs=$2
shift 2
exes=("$@")

# More desktops than the test needs; their frames are only waited for as long as the grace below.
extra_cases() {
  cat <<EOF
wmaker|wmaker|redirect|none|once
jwm|jwm|redirect|none|once
xfwm4|dbus-run-session xfwm4 --compositor=off|redirect|none|once
metacity|metacity|redirect|none|once
EOF
}

# A frame left off centre may still be set right this long after the paint (milliseconds).
export QUORVANE_WATCH_GRACE_MS=${QUORVANE_WATCH_GRACE_MS:-1000}
DESKTOP_PIDS=()
trap stop_desktop EXIT

median() { sort -n | awk '{v[NR]=$1} END{ if (NR==0) print "-"; else if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2 }'; }
field() { sed -E "s/.* $1=([^ ]*).*/\1/; t; s/.*//" <<<" $2"; }

printf '%-36s %-40s %9s %9s %6s %6s %s\n' desktop build viewable painted black moves off
while IFS='|' read -r -u 9 name manager ready frame _; do
  program=${manager#dbus-run-session }
  command -v "${program%% *}" >/dev/null 2>&1 || [ -z "$manager" ] || continue
  declare -A viewable=() painted=() black=() moves=() off=()
  for ((run = 0; run < runs; run++)); do
    for exe in "${exes[@]}"; do
      start_desktop "$name" "$manager" "$ready"
      report=$(env SDL_AUDIODRIVER=dummy "$WATCH" watch "$frame" "$exe" 2>/dev/null) || true
      stop_desktop
      viewable[$exe]+="$(field viewable_ms "$report") "
      painted[$exe]+="$(field painted_ms "$report") "
      [ "$(field black_samples "$report")" = 0 ] || black[$exe]=$((${black[$exe]:-0} + 1))
      moves[$exe]+="$(field moves "$report") "
      off[$exe]=$(field off "$report")
    done
  done
  for exe in "${exes[@]}"; do
    printf '%-36s %-40s %9s %9s %6s %6s %s\n' "$name" "$exe" \
      "$(tr ' ' '\n' <<<"${viewable[$exe]}" | grep . | median)" \
      "$(tr ' ' '\n' <<<"${painted[$exe]}" | grep . | median)" \
      "${black[$exe]:-0}/$runs" "$(tr ' ' '\n' <<<"${moves[$exe]}" | grep . | median)" "${off[$exe]}"
  done
  unset viewable painted black moves off
done 9< <(desktop_cases; extra_cases)
