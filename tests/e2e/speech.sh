#!/usr/bin/env bash
# The kiosk's own voice, heard from a real speech service: speech-dispatcher with espeak-ng,
# speaking into a null sink of a real PulseAudio server that the clips do not use, its log
# read for what was said and in which language. Clicks alone say nothing; the first key
# turns the voice on and it speaks in the screen's language, English or Korean; a click
# turns it off again; with a screen reader running (as the accessibility bus says) keys say
# nothing either, so nothing is said twice.
# Usage: speech.sh VESTORA MAKE_CLIPS SOURCE_DIR
source "$(dirname "$0")/lib.sh"
exe="$1"
MAKE_CLIPS="$2"
ASSETS="$3/assets"
# shellcheck source=pulse.sh
source "$(dirname "$0")/pulse.sh"
# shellcheck source=session-bus.sh
source "$(dirname "$0")/session-bus.sh"
# shellcheck source=speech-service.sh
source "$(dirname "$0")/speech-service.sh"

need_sound_tools speech-dispatcher
need_bus_tools
need_speech_service

# A spoken word peaks at a third of full scale or more on the monitor; an idle sink at 0.
readonly SPOKEN=0.1

start_display 1280x1024
start_pulse clips speech
start_session_buses

start_speech_dispatcher speech

count_utterances() { utterances | wc -l; }
# spoken_since N PATTERN: an utterance after the first N matches PATTERN (an extended
# regular expression over "language: text").
spoken_since() { utterances | tail -n +$(($1 + 1)) | grep -Eq "$2"; }
# expect_spoken N PATTERN [SECONDS]
expect_spoken() {
    poll "${3:-15}" spoken_since "$1" "$2" ||
        fail "not said: /$2/; said since: $(utterances | tail -n +$(($1 + 1)) | tr '\n' '|')"
    echo "said: $(utterances | tail -n +$(($1 + 1)) | grep -E "$2" | head -n1)"
}
# What the speech sink played since record_from, heard or not: read from a recording, so
# that a short utterance over before the check begins is still heard.
speech_heard() { above "$(recorded_peak speech)" "$SPOKEN"; }
expect_speech_heard() { poll 20 speech_heard || fail "no speech reached the speech sink: $1"; }
expect_speech_silent() {
    local level
    level=$(recorded_peak speech)
    below "$level" "$SILENT" || fail "speech was heard: $1 (peak $level)"
}
expect_nothing_said_since() {
    [ "$(count_utterances)" -eq "$1" ] ||
        fail "said $2: $(utterances | tail -n +$(($1 + 1)) | tr '\n' '|')"
}
key() { xdotool key --window "$WID" "$@"; }

dir=$(install_dir "$exe")
make_clips "$dir"
open_at_start "$dir"
SCREEN_TOLERANCE=$RING_TOLERANCE

# A visit by clicks alone says nothing: not a word is sent to the speech service.
record_from speech
click "$SPOT_ENGLISH"
expect_screen playback 5
expect_screen english 30
click "$SPOT_MAN_ENG"
expect_screen playback 5
click "$SPOT_BACK"
expect_screen english 5
expect_nothing_said_since 0 "for clicks alone"
expect_speech_silent "after clicks alone"
echo "clicks: nothing said"

# The first key turns the voice on: it says where the focus is, in English, aloud.
record_from speech
key Tab
# The engine is made on the first key and first reads the service's whole voice list (some
# 13,000 lines), a matter of seconds on a loaded machine.
expect_spoken 0 '^en[-A-Za-z]* \[[^]]+\]: (Whole collection|Man|Woman|Child|Baby|Back|Close)$' 90
expect_speech_heard "after the first key on the English selection"
# Escape steps back to the start, which is told with the control the focus lands on.
before=$(count_utterances)
key Escape
expect_screen start 5
expect_spoken "$before" '^[a-z]{2}[-A-Za-z]* \[[^]]+\]: Back at the start\. Choose your language\.'

# On to the Korean screens by keys: the clip chosen is told before it plays, and all of it
# in Korean.
before=$(count_utterances)
record_from speech
key Left
key Return
expect_screen playback 10
expect_spoken "$before" '^ko[-A-Za-z]* \[[^]]+\]: 재생 중: '
expect_screen korean 40
expect_spoken "$before" '^ko[-A-Za-z]* \[[^]]+\]: .*영상이 끝났습니다\. 한국어 선택 화면입니다\.'
expect_speech_heard "on the Korean screens"

# Back at the bilingual start screen, what is said in English is said by the English voice
# and the Korean button's name by the Korean one.
before=$(count_utterances)
key Escape
expect_screen start 5
expect_spoken "$before" '^en[-A-Za-z]* \[[^]]+\]: Back at the start\. Choose your language\.$'
expect_spoken "$before" '^ko[-A-Za-z]* \[[^]]+\]: 한국어$'

# A click turns the voice off: the clip it starts, and the way back, are not told.
before=$(count_utterances)
click "$SPOT_KOREAN"
expect_screen playback 5
# Heard from here on would be speech the click did not stop.
sink_quiet() { below "$(rms 0.3 speech)" "$SILENT"; }
poll 5 sink_quiet || fail "the click did not stop the voice"
record_from speech
click "$SPOT_BACK"
expect_screen korean 5
click "$SPOT_BACK"
expect_screen start 5
expect_nothing_said_since "$before" "after a click turned the voice off"
expect_speech_silent "after a click turned the voice off"
echo "click: voice off"
click "$SPOT_CLOSE"
wait_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"

# With a screen reader running the program leaves speaking to it: a visit by keys says
# nothing of its own.
set_screen_reader true
record_from speech
before=$(count_utterances)
open_at_start "$dir"
# The first key presses while a screen reader runs: the arrow goes to English first.
key Right
key Return
expect_screen playback 10
expect_screen english 30
key Down
key Escape
expect_screen start 5
expect_nothing_said_since "$before" "with a screen reader running"
expect_speech_silent "with a screen reader running"
echo "screen reader: nothing said"
click "$SPOT_CLOSE"
wait_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"
echo "PASS"
