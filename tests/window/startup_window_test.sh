#!/usr/bin/env bash
# The window opens with its title, size and icon; Play goes full screen; Escape comes back;
# closing ends with status 0; nothing is written in the working folder; without a display the
# program says why and exits with 1.
source "$(dirname "$0")/lib.sh"
exe=$1

# The random-dot square fills the screen's height in the middle of the screen.
read -r screen_w screen_h < <(screen_size)
square_x=$(((screen_w - screen_h) / 2))

# The middle of the screen is inside the square: anaglyph colours only, and dots.
anaglyph_in_middle() {
  local colours unexpected
  screenshot "$shot"
  colours=$(colours_in "$shot" 200 200 $((screen_w / 2 - 100)) $((screen_h / 2 - 100)))
  unexpected=$(grep -v -E '^#(000000|FFFFFF|FF0000|00FFFF)$' <<<"$colours" || true)
  MISMATCH="colours other than the anaglyph's in the square: $unexpected"
  [ -z "$unexpected" ] || return 1
  MISMATCH="no dots in the square"
  grep -q '#000000' <<<"$colours" || return 1
  MISMATCH="no white in the square"
  grep -q '#FFFFFF' <<<"$colours"
}

square_moved() {
  local changed
  screenshot "$moved"
  changed=$(compare -metric AE -crop "${screen_h}x${screen_h}+${square_x}+0" "$shot" "$moved" null: 2>&1 || true)
  MISMATCH="the stereogram did not move after Enter and Space ($changed pixels changed)"
  [ "${changed%%.*}" -gt 1000 ] 2>/dev/null
}

start_app "$exe"
title=$(xdotool getwindowname "$WINDOW")
expected_title="Quorvane v0.18.0 — build 2026-09-24 — les auteurs de Quorvane"
[ "$title" = "$expected_title" ] || fail "title is '$title'"
# Window managers read the UTF-8 title property; without it they show the dashes mangled.
net_title=$(xprop -id "$WINDOW" -notype _NET_WM_NAME)
[ "$net_title" = "_NET_WM_NAME = \"$expected_title\"" ] || fail "UTF-8 title is: $net_title"
wait_for_size 1000 860
icon=$(xprop -id "$WINDOW" -notype _NET_WM_ICON)
[[ "$icon" == *"Icon (64 x 64)"* ]] || fail "no window icon"

click_play
wait_for_size "$screen_w" "$screen_h"
shot=$(mktemp --suffix=.png)
MISMATCH=""
poll anaglyph_in_middle || fail "$MISMATCH"

# Enter launches the ball, Space starts the oscillation: the picture moves from frame to frame.
xdotool key Return
xdotool key space
moved=$(mktemp --suffix=.png)
poll square_moved || fail "$MISMATCH"
xdotool key Escape
wait_for_size 1000 860

close_window
expect_exit_status 0
[ -z "$(ls -A "$WORK_DIR")" ] || fail "files written in the working folder: $(ls -A "$WORK_DIR")"

err=$(mktemp)
status=0
(cd "$WORK_DIR" && env -u DISPLAY -u WAYLAND_DISPLAY timeout "$WAIT_SECONDS" "$exe" 2>"$err") || status=$?
[ "$status" -eq 1 ] || fail "exit status $status without a display"
grep -q "^Error: " "$err" || fail "no 'Error: ' line without a display: $(cat "$err")"
echo "ok"
