#!/usr/bin/env bash
# The kiosk's voice follows the visitor's level as the clips do: the same word ("English",
# said as the focus comes to it) recorded from a real speech service (speech-dispatcher with
# espeak-ng, into a null sink of its own) at the kiosk's own level, two steps softer and six
# steps softer, its peaks half and an eighth of the first (the service's volume scale taken as
# the synthesizer's amplitude), within a third. Every utterance is waited for until its sink
# is quiet again, never for a time.
# Usage: speech-volume.sh VESTORA MAKE_CLIPS SOURCE_DIR
source "$(dirname "$0")/preamble.sh"
# shellcheck source=pulse.sh
source "$(dirname "$0")/pulse.sh"
# shellcheck source=session-bus.sh
source "$(dirname "$0")/session-bus.sh"
# shellcheck source=speech-service.sh
source "$(dirname "$0")/speech-service.sh"

need_sound_tools speech-dispatcher
need_bus_tools
need_speech_service

start_display 1280x1024
start_pulse clips speech
start_session_buses
start_speech_dispatcher speech

dir=$(install_dir "$exe")
make_clips "$dir"
open_at_start "$dir"
key() { xdotool key --window "$WID" "$@"; }

count_utterances() { utterances | wc -l; }
said_since() { utterances | tail -n +$(($1 + 1)) | grep -Eq "$2"; }
utterance_heard() { above "$(recorded_peak speech)" 0.01; }
sink_quiet() { below "$(rms 0.3 speech)" "$SILENT"; }

# say KEYS PATTERN: presses KEYS and waits until the service was asked for words matching
# PATTERN, they were heard and the speech sink is quiet again.
say() {
    local before
    before=$(count_utterances)
    record_from speech
    key "$1"
    poll 15 said_since "$before" "$2" ||
        fail "not said: /$2/; said: $(utterances | tail -n +$((before + 1)) | tr '\n' '|')"
    poll 20 utterance_heard || fail "nothing was heard of /$2/: peak $(recorded_peak speech), $(stat -c %s "$E2E_TMP/record-speech.raw") bytes; said $(utterances | tail -n 3 | tr "\n" "|")"
    poll 20 sink_quiet || fail "the speech sink did not go quiet after /$2/"
}

# heard_at STEPS_SOFTER: the peak of "English" said with the level that many steps under
# the kiosk's own.
english_peak() {
    say Left ': 한국어\.?$'
    say Right ': English\.?$'
    recorded_peak speech
}

key Tab # the first key: the voice comes on and says where the focus is
poll 15 said_since 0 ": (한국어|English)\.?$" || fail "the first key said nothing: $(utterances | tr "\n" "|")"
own=$(english_peak)
echo "voice: at the kiosk's level \"English\" peaks at $own"
above "$own" 0.05 || fail "the voice was hardly heard at the kiosk's level: peak $own"

# expect_share SHARE WHAT: the last peak is SHARE of the first, within a third.
expect_share() {
    local share
    share=$(awk -v p="$peak" -v o="$own" 'BEGIN { printf "%.3f", p / o }')
    awk -v s="$share" -v w="$1" 'BEGIN { exit !(s > w * 2 / 3 && s < w * 4 / 3) }' ||
        fail "$2: \"English\" peaks at $peak, $share of the kiosk's level, not $1"
    echo "voice: $2: peak $peak ($share of the kiosk's level)"
}

say minus ': .*Softer, 6 of 9\.$'
say minus ': .*Softer, 5 of 9\.$'
peak=$(english_peak)
expect_share 0.5 "two steps softer"

for words in 'Softer, 4' 'Softer, 3' 'Softer, 2' 'Softest, 1'; do
    say minus ": .*$words of 9\\.\$"
done
peak=$(english_peak)
expect_share 0.126 "six steps softer"

click "$SPOT_CLOSE"
wait_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"
echo "PASS"
