#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: a normal build, then a build
# with AddressSanitizer and UndefinedBehaviorSanitizer. Without a display it runs itself again
# under a virtual one (Xvfb, 1920 x 1080) with a window manager, as on a desktop: full screen and
# closing go through it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

if [ -z "${DISPLAY:-}" ]; then
  # -a takes the first free display number; xvfb-run reports it when the server cannot start.
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" env QUORVANE_OWN_DISPLAY=1 bash "$0" "$@"
fi

# The window manager is ready once it has announced itself on the root window.
wm_ready() {
  [[ "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" == *"window id"* ]]
}
if [ -n "${QUORVANE_OWN_DISPLAY:-}" ]; then
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  trap 'kill "$wm_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 1 600); do
    wm_ready && break
    kill -0 "$wm_pid" 2>/dev/null || { echo "openbox ended at start on $DISPLAY" >&2; exit 1; }
    sleep 0.1
  done
  wm_ready || { echo "openbox did not start on $DISPLAY within 60 s" >&2; exit 1; }
fi

jobs=$(nproc 2>/dev/null || echo 2)
# The test builds point the web services at a closed loopback port, so that nothing the suite
# runs (the real program in the window tests included) talks to anything but this machine.
offline=(-DQUORVANE_WEB_HOST=127.0.0.1:9)
"$root/scripts/build.sh" "$root/build-test" "${offline[@]}"
(cd "$root/build-test" && ctest --output-on-failure -j"$jobs" --timeout 300)

"$root/scripts/build.sh" "$root/build-sanitize" "${offline[@]}" -DQUORVANE_SANITIZE=ON -DQUORVANE_BUILD_BENCH=OFF
(cd "$root/build-sanitize" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" --timeout 600)
echo "All tests passed."
