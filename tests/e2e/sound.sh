#!/usr/bin/env bash
# What a visitor hears, in the real program, from a real sound server: PulseAudio with a
# null sink, its monitor recorded with parec and measured with sox, clicks as a person's.
# The side pane is heard from start-up; while the panel plays a clip with sound the pane is
# silent, and it is heard again once the panel is left; with nothing playing nothing is
# heard; a clip in view is heard, and after Back it plays on unseen but silent within 0.3 s;
# the next clip is heard again. Then the server stops answering (SIGSTOP) while a clip
# plays: the kiosk's log says so, and Close still ends the program with 0 at once.
# Thresholds tell a tone from silence, never time.
# Usage: sound.sh VESTORA MAKE_CLIPS SOURCE_DIR
source "$(dirname "$0")/preamble.sh"

# shellcheck source=pulse.sh
source "$(dirname "$0")/pulse.sh"
need_sound_tools
readonly SINK=vestora_e2e
start_pulse "$SINK"
server=$PULSE_PID
# A stopped server takes no signal but SIGKILL and SIGCONT: it is woken before the clean-up.
trap 'kill_own -CONT "$server"; e2e_cleanup' EXIT

# expect_sound heard|silent WHAT: a second measured against the threshold. Silence must be
# there at once; a sound that comes back may take its time to reach the device, so a
# second with it is waited for, ten at most.
expect_sound() {
    local level deadline=$((SECONDS + 10))
    case "$1" in
    heard)
        until level=$(rms 1) && above "$level" "$HEARD"; do
            [ $SECONDS -lt $deadline ] ||
                fail "$2 should be heard: RMS $level; the server's streams:
$(describe_streams)"
        done ;;
    silent)
        level=$(rms 1)
        below "$level" "$SILENT" ||
            fail "$2 should be silent: RMS $level" ;;
    esac
    echo "sound: $2: RMS $level ($1)"
}

start_display 1280x1024
dir=$(install_dir "$exe")
# Every clip a tone. The Korean introduction, which the pane plays from start-up, lasts
# about fifty seconds, time enough for the first steps on a loaded machine; the English one
# is silent sound for half a minute, so the panel plays a clip with sound that adds nothing
# to what is heard; the category clips play at 15 frames a second, as the collection's do,
# for some forty seconds each. (Sound that reaches the device after its time is dropped: a
# sanitized decoder on a loaded machine falls behind at 60 frames a second, and a clip's
# tone is then dropped nearly whole.)
"$MAKE_CLIPS" "$dir" --fps 15 --size 160x120 --tone 0.3 >/dev/null
"$MAKE_CLIPS" "$dir" --fps 10 --size 160x120 --tone 0.3 --only main.avi >/dev/null
"$MAKE_CLIPS" "$dir" --fps 5 --size 160x120 --tone 0 --only main_eng.avi >/dev/null

open_at_start "$dir"
expect_sound heard "the side pane at start-up"

click "$SPOT_ENGLISH"
expect_screen playback 5
expect_sound silent "the side pane while the panel plays a clip with sound"
click "$SPOT_BACK"
expect_screen english 5
expect_sound heard "the side pane once the panel is left"

# Once the pane's clip has come to rest, nothing plays.
pane_ended() { below "$(rms 0.5)" "$SILENT"; }
poll 90 pane_ended || fail "the side pane's clip was still heard a minute and a half on"
expect_sound silent "nothing playing"

click "$SPOT_MAN_ENG"
expect_screen playback 5
expect_sound heard "a clip in view"
click "$SPOT_BACK"
# Silence is measured once the server has let the clip's stream go: only the keep-awake
# stream is left (the pane's clip is at rest).
only_keeper() { [ "$(pactl list short sink-inputs | wc -l)" -eq 1 ]; }
poll 5 only_keeper || fail "the server still plays the clip left with Back"
expect_sound silent "the clip left with Back, playing on unseen"
expect_screen english 5
click "$SPOT_WOMAN_ENG"
expect_screen playback 5
expect_sound heard "the next clip"

# A server that stops answering mid-clip holds nothing up: not the next click, not Close.
kill_own -STOP "$server"
click "$SPOT_BACK"
expect_screen english 5
click "$SPOT_MAN_ENG"
expect_screen playback 5
told_lost() { grep -q "vestora: sound: the output stopped answering" "$E2E_TMP/app.log"; }
poll 15 told_lost || fail "the kiosk's log did not say that the sound output stopped answering"
click "$SPOT_CLOSE"
wait_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT with the sound server stopped"
kill_own -CONT "$server"
echo "PASS"
