#!/usr/bin/env bash
# Orca itself, the desktop's screen reader, reading the program as a blind visitor hears it:
# its debug log shows what it would say. The accessibility bus says a screen reader runs
# (as a desktop does when it starts Orca), so the program keeps its own voice quiet and
# Orca alone speaks, through a private speech-dispatcher. The first Enter chooses a language, keys choose English; Orca names
# the buttons with their roles and descriptions and speaks the program's announcements.
# Usage: orca.sh VESTORA MAKE_CLIPS SOURCE_DIR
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
if ! [ -x /usr/bin/orca ]; then
    [ -n "${CI:-}" ] && fail "orca is not installed (scripts/deps)"
    echo "SKIP: orca is not installed"
    exit 77
fi

start_display 1280x1024
start_pulse clips speech
start_session_buses
start_speech_dispatcher speech
set_screen_reader true

dir=$(install_dir "$exe")
make_clips "$dir"
# Orca answers each key and walks the new screen before the program goes on, which slows a
# sanitized build a good deal: the English introduction lasts long enough to be seen playing.
"$MAKE_CLIPS" "$dir" --fps 15 --size 160x120 --only main_eng.avi >/dev/null ||
    fail "make-clips failed"
open_at_start "$dir"
SCREEN_TOLERANCE=$RING_TOLERANCE

# Orca's preferences in a folder of the test's own, its settings in memory: nothing of the
# machine's is read or left behind. Orca writes its debug file through a buffer that is
# only emptied when full, so what it said last would wait there until it quits: it writes
# to a terminal instead, which Python flushes at each line, and script(1) copies the
# terminal to the log as it comes.
ORCA_LOG="$E2E_TMP/orca.debug"
GSETTINGS_BACKEND=memory script -qfe -c \
    "/usr/bin/orca -u '$E2E_TMP/orca' --debug-file /dev/tty" "$ORCA_LOG" \
    </dev/null >"$E2E_TMP/orca.out" 2>&1 &
E2E_PIDS+=($!)

# What Orca said, an utterance a line, in order.
orca_said() {
    grep -a "SPEECH OUTPUT: '" "$ORCA_LOG" 2>/dev/null | tr -d '\r' |
        sed -E "s/.*SPEECH OUTPUT: '//; s/' ?\{'established.*//"
}
said_after() { orca_said | tail -n +$(($1 + 1)) | grep -Fxq "$2"; }
# expect_orca N TEXT: Orca says TEXT, as a whole utterance, after its first N.
expect_orca() {
    poll 30 said_after "$1" "$2" ||
        fail "Orca did not say '$2'; it said: $(orca_said | tail -n +$(($1 + 1)) | tr '\n' '|')"
    echo "orca: $2"
}
key() { xdotool key --window "$WID" "$@"; }

# On start, the window and the control with the focus.
expect_orca 0 "Vestora 05 Vol. 1 "
# Orca has said where the focus is, so the first Enter presses it: Korean plays at once.
before=$(orca_said | wc -l)
key Return
expect_orca "$before" "notification 재생 중: 소개."
# Back twice: the Korean selection, then the start with the focus on Korean; the arrow
# moves it to English.
key Escape
expect_screen korean 10
key Escape
expect_screen start 10
key Right
expect_orca 0 "English push button Space."
expect_orca 0 "View in English. Plays the introduction."
before=$(orca_said | wc -l)
key Return
expect_screen playback 10
expect_orca "$before" "notification Playing: Introduction."
expect_screen english 30
expect_orca "$before" "notification Introduction has ended. English selection."
expect_orca "$before" "Whole collection push button Space."

# Orca's queue never came near a flood, where it drops notifications that are not about the
# focus: the program tells it of changes, not of every picture the pane shows.
if grep -aq 'EVENT MANAGER: FLOOD' "$ORCA_LOG"; then
    fail "Orca's queue flooded: $(grep -a 'EVENT MANAGER: FLOOD' "$ORCA_LOG" | head -n3 | tr '\n' '|')"
fi
echo "Orca's queue: $(grep -ac 'EVENT MANAGER: Queueing' "$ORCA_LOG") events, no flood"

# The program's own voice stayed quiet: nothing was asked of the speech service but Orca.
[ -z "$(utterances :vestora:)" ] ||
    fail "the program spoke beside Orca: $(utterances :vestora: | tr '\n' '|')"
[ -n "$(utterances Orca)" ] || fail "Orca's speech did not reach the speech service"
click "$SPOT_CLOSE"
wait_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"
echo "PASS"
