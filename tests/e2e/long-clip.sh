#!/usr/bin/env bash
# A clip longer than its end mark, as a deployer who copies in their own clips may have: the
# English introduction as 400 frames at 15 fps (its mark is 153, passed at 10.2 s, while the
# clip lasts 26.7 s). It plays through the mark and to its own end, and rests there: the
# panel stays up the whole time, and Back still leaves it.
# Usage: long-clip.sh VESTORA MAKE_CLIPS SOURCE_DIR
source "$(dirname "$0")/preamble.sh"
open_desktop
# Written by FFmpeg's own encoder rather than ours, as a clip from elsewhere would be.
ffmpeg -loglevel error -y -f lavfi -i "testsrc=size=160x120:rate=15" -frames:v 400 \
    -c:v mpeg4 -an "$dir/main_eng.avi"
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of csv=p=0 "$dir/main_eng.avi")
[ "$frames" -eq 400 ] || fail "the long clip has $frames frames, not 400"

open_at_start "$dir"

click "$SPOT_ENGLISH"
expect_screen playback 5
chosen=$SECONDS
# Looked at again and again until well past the clip's own end: a tick that fell in the
# mark's frame would have brought the selection back in the middle.
looks=0
while [ $((SECONDS - chosen)) -lt 30 ]; do
    shot
    on_english_selection && fail "the selection came back $((SECONDS - chosen)) s into the clip"
    looks=$((looks + 1))
done
expect_screen playback 5
echo "panel still up after $((SECONDS - chosen)) s ($looks looks)"
click "$SPOT_BACK"
expect_screen english 5

click "$SPOT_CLOSE"
wait_exit 5
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"
echo "PASS"
