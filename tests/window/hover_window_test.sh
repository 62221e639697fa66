#!/usr/bin/env bash
# Hover follows the pointer whatever moves it, here XTest as remote desktops and VNC move it: the
# "Sens opposés" checkbox shows its hint while the pointer rests on it, the Play button takes its
# hover colour, and both go again when the pointer moves to bare panel or out of the window.
source "$(dirname "$0")/lib.sh"
exe=$1

# Places in the 1000 x 860 menu.
checkbox_x=380  # the box of "Sens opposés (cyclodisparité à fusionner)"
checkbox_y=307
checkbox="$checkbox_x $checkbox_y"
play="396 736"
bare="150 700"  # panel beside the Play button
outside=off     # the desktop's corner, out of the window

# The menu style's colours.
play_resting="60,60,60"
play_hovered="75,75,75"
tooltip_fill="rgb(32,32,32)"

# A strip inside the tooltip that opens beside the pointer resting on the checkbox: 300 x 63
# from 35 right of and 4 below the pointer, clear of the tooltip's border.
hint_strip() {
  local x y
  read -r x y _ _ < <(window_box)
  convert "$1" -crop "300x63+$((x + checkbox_x + 35))+$((y + checkbox_y + 4))" +repage png:-
}

# Percentage of the strip in the tooltip's fill.
tooltip_share() {
  hint_strip "$1" | convert png:- -fill white -opaque "$tooltip_fill" -fill black +opaque white \
    -colorspace gray -format '%[fx:int(100 * mean)]' info:
}

# Lines of text in the strip: runs of rows in which light pixels are more than a stray accent or
# descender.
text_lines() {
  hint_strip "$1" | convert png:- -colorspace gray -threshold 50% -scale 1x63! -depth 8 txt:- |
    sed -E -n 's/^0,[0-9]+: \(([0-9.]+).*/\1/p' |
    awk '{ lit = $1 >= 20; if (lit && !was) n++; was = lit } END { print n + 0 }'
}

# The screen as it should be: "hint" (the tooltip holding the hint's four lines, two sentences
# each wrapped once, with Play at rest), "play" (Play in its hover colour, no hint) or "none".
shows() {
  local shot=$SHOT share play_pixel want_play=$play_resting
  screenshot "$shot"
  share=$(tooltip_share "$shot")
  play_pixel=$(window_pixel "$shot" 310 760)
  [ "$1" = play ] && want_play=$play_hovered
  MISMATCH="Play's pixel is $play_pixel, expected $want_play"
  [ "$play_pixel" = "$want_play" ] || return 1
  if [ "$1" = hint ]; then
    MISMATCH="no hint beside the pointer: ${share}% of its place in the tooltip's fill"
    [ "$share" -ge 60 ] || return 1
    MISMATCH="the tooltip holds $(text_lines "$shot") lines of text, expected the hint's 4"
    [ "$(text_lines "$shot")" -eq 4 ]
  else
    MISMATCH="a tooltip stays beside the checkbox (${share}% of the hint's place in its fill)"
    [ "$share" -le 5 ]
  fi
}

start_app "$exe"
trap stop_app EXIT
wait_for_size 1000 860
SHOT=$(mktemp --suffix=.png)
wait_for_pixels "$SHOT" 12 12 "59,130,246" "the about button"

# Where the pointer goes, and what the screen then shows.
steps=("$outside" none
  "$checkbox" hint
  "$bare" none
  "$checkbox" hint
  "$outside" none
  "$play" play
  "$outside" none)
set -- "${steps[@]}"
while [ $# -gt 0 ]; do
  if [ "$1" = off ]; then
    move_pointer 0 0
  else
    # shellcheck disable=SC2086  # the place is "x y"
    move_pointer_in_window $1
  fi
  MISMATCH=""
  poll shows "$2" || fail "pointer at $1: $MISMATCH"
  shift 2
done

close_window
expect_exit_status 0
echo "ok"
