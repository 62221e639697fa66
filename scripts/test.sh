#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: a normal build, then a build
# with AddressSanitizer and UndefinedBehaviorSanitizer. Starts Xvfb when no display is set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 91 120); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
      xvfb_pid=$!
      export DISPLAY=":$n"
      break
    fi
  done
  for _ in $(seq 1 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  # A window manager, as on a desktop: full screen and closing go through it.
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  sleep 1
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
