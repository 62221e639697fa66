#!/usr/bin/env bash
# Memory running out in a frame (the full-screen stereogram's buffers cannot be had) ends the
# program with the one line of a fatal stop and a failure status, not with an abort.
source "$(dirname "$0")/lib.sh"
exe=$1
failing=$2

# The sanitizer runtime would refuse to start behind another preloaded library, and would take
# the library's plain free of what others got from its own operator new for a mismatch.
export LD_PRELOAD=$failing ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0:alloc_dealloc_mismatch=0
start_app "$exe"
wait_for_size 1000 860
wait_for_pixels "$(mktemp --suffix=.png)" 12 12 "59,130,246" "the about button"
click_play
expect_exit_status 1
grep -qx "arrêt sur une exception : std::bad_alloc" "$ERR_FILE" || fail "no fatal line; standard error: $(cat "$ERR_FILE")"
echo "ok"
