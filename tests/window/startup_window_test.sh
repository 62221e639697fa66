#!/usr/bin/env bash
# The window opens with its title, size and icon; Play goes full screen; Escape comes back;
# closing ends with status 0; nothing is written in the working folder; without a display the
# program says why and exits with 1.
source "$(dirname "$0")/lib.sh"
exe=$1

start_app "$exe"
title=$(xdotool getwindowname "$WINDOW")
expected_title="Quorvane v0.18.0 — build 2026-09-24 — les auteurs de Quorvane"
[ "$title" = "$expected_title" ] || fail "title is '$title'"
# Window managers read the UTF-8 title property; without it they show the dashes mangled.
net_title=$(xprop -id "$WINDOW" -notype _NET_WM_NAME)
[ "$net_title" = "_NET_WM_NAME = \"$expected_title\"" ] || fail "UTF-8 title is: $net_title"
wait_for_size 1000 860
xprop -id "$WINDOW" -notype _NET_WM_ICON | grep -q "Icon (64 x 64)" || fail "no window icon"

click_in_window "${PLAY_X:-394}" "${PLAY_Y:-735}"
wait_for_size 1920 1080
sleep 0.5
shot=$(mktemp --suffix=.png)
screenshot "$shot"
# The middle of the screen is inside the random-dot square: anaglyph colours only, and dots.
colours=$(colours_in "$shot" 200 200 860 440)
unexpected=$(echo "$colours" | grep -v -E '^#(000000|FFFFFF|FF0000|00FFFF)$' || true)
[ -z "$unexpected" ] || fail "colours other than the anaglyph's in the square: $unexpected"
echo "$colours" | grep -q '#000000' || fail "no dots in the square"
echo "$colours" | grep -q '#FFFFFF' || fail "no white in the square"

# Enter launches the ball, Space starts the oscillation: the picture moves from frame to frame.
xdotool key Return
xdotool key space
sleep 1.5
moved=$(mktemp --suffix=.png)
screenshot "$moved"
changed=$(compare -metric AE -crop 1080x1080+420+0 "$shot" "$moved" null: 2>&1 || true)
[ "${changed%%.*}" -gt 1000 ] 2>/dev/null || fail "the stereogram did not move after Enter and Space ($changed pixels changed)"
xdotool key Escape
wait_for_size 1000 860

xdotool windowactivate --sync "$WINDOW" 2>/dev/null || true
xdotool key alt+F4 || true
status=0
wait "$APP_PID" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after closing; stderr: $(cat "$ERR_FILE")"
[ -z "$(ls -A "$WORK_DIR")" ] || fail "files written in the working folder: $(ls -A "$WORK_DIR")"

err=$(mktemp)
status=0
(cd "$WORK_DIR" && env -u DISPLAY -u WAYLAND_DISPLAY "$exe" 2>"$err") || status=$?
[ "$status" -eq 1 ] || fail "exit status $status without a display"
grep -q "^Error: " "$err" || fail "no 'Error: ' line without a display: $(cat "$err")"
echo "ok"
