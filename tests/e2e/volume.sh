#!/usr/bin/env bash
# What a visitor hears as they make the kiosk softer and louder, from a real sound server:
# PulseAudio with a null sink, its monitor recorded with parec and measured with sox. The
# side pane's tone at start-up is the kiosk's own level; two softer keys (minus, the
# keypad's minus) make it half as loud in amplitude (-6 dB), four louder keys (plus, the
# keypad's plus, =, the raise-volume key) twice as loud (+6 dB, room the limiter leaves a
# tone at 0.3); a minute on the start screen without a key brings back the kiosk's level, and
# so does a language chosen after louder keys, heard in the panel's clip. Each level is
# waited for, as a ratio of RMS amplitudes within a tenth, never a time.
# Usage: volume.sh VESTORA MAKE_CLIPS SOURCE_DIR
source "$(dirname "$0")/preamble.sh"

# shellcheck source=pulse.sh
source "$(dirname "$0")/pulse.sh"
need_sound_tools
readonly SINK=vestora_volume
start_pulse "$SINK"

start_display 1280x1024
dir=$(install_dir "$exe")
# Every clip a steady tone at 0.3. The pane's Korean introduction plays for almost three
# minutes (494 frames at 3 a second), long enough for the minute left idle; the panel's
# English one for half a minute.
"$MAKE_CLIPS" "$dir" --fps 15 --size 160x120 --tone 0.3 >/dev/null
"$MAKE_CLIPS" "$dir" --fps 3 --size 160x120 --tone 0.3 --only main.avi >/dev/null
"$MAKE_CLIPS" "$dir" --fps 5 --size 160x120 --tone 0.3 --only main_eng.avi >/dev/null

open_at_start "$dir"
key() {
    xdotool key --window "$WID" "$@"
}

heard() { level=$(rms 1) && above "$level" "$HEARD"; }
poll 15 heard || fail "the side pane was not heard at start-up: RMS ${level:-none}"
base=$level
echo "sound: the kiosk's own level: RMS $base"

# expect_ratio RATIO SECONDS WHAT: waits until a second's RMS is RATIO times the kiosk's own
# level, within a tenth.
expect_ratio() {
    at_ratio() {
        level=$(rms 1)
        awk -v l="$level" -v b="$base" -v r="$1" 'BEGIN { d = l / b - r; exit !(d < r / 10 && -d < r / 10) }'
    }
    poll "$2" at_ratio "$1" ||
        fail "$3: RMS $level, $(awk -v l="$level" -v b="$base" 'BEGIN { printf "%.3f", l / b }') of the kiosk's level, not $1; the server's streams:
$(describe_streams)"
    echo "sound: $3: RMS $level ($(awk -v l="$level" -v b="$base" 'BEGIN { printf "%.3f", l / b }') of the kiosk's level)"
}

key minus KP_Subtract
expect_ratio 0.501 15 "two steps softer"
key plus KP_Add equal XF86AudioRaiseVolume
expect_ratio 1.995 15 "two steps over the kiosk's level"

# The visit is left on the start screen: a minute without a key brings the level back.
expect_ratio 1 100 "a minute idle on the start screen"
echo "sound: back to the kiosk's level after the idle minute"

key plus
expect_ratio 1.413 15 "one step louder"
# A language chosen anew is the next visit, at the kiosk's level: the panel's clip is heard
# (the pane is silent while it plays).
click "$SPOT_ENGLISH"
expect_screen playback 10
expect_ratio 1 15 "the panel's clip after a language was chosen"

click "$SPOT_CLOSE"
wait_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"
echo "PASS"
