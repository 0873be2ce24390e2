#!/usr/bin/env bash
# What a visitor hears, in the real program, from a real sound server: PulseAudio with a
# null sink, its monitor recorded with parec and measured with sox, clicks as a person's.
# The side pane is heard from start-up; while the panel plays a clip with sound the pane is
# silent, and it is heard again once the panel is left; with nothing playing nothing is
# heard; a clip in view is heard, and after Back it plays on unseen but silent within 0.3 s;
# the next clip is heard again. Then the server stops answering (SIGSTOP) while a clip
# plays, and Close still ends the program with 0 at once. Thresholds tell a tone from
# silence, never time.
# Usage: sound.sh VESTORA MAKE_CLIPS SOURCE_DIR
source "$(dirname "$0")/lib.sh"
exe="$1"
MAKE_CLIPS="$2"
ASSETS="$3/assets"

for tool in pulseaudio pactl pacat parec sox; do
    if ! command -v "$tool" >/dev/null; then
        [ -n "${CI:-}" ] && fail "$tool is not installed (scripts/deps)"
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

# A steady tone at amplitude 0.3 has an RMS near 0.2 on the monitor; a silent sink 0.
readonly SILENT=0.005 HEARD=0.05 SINK=vestora_e2e

# The server lives in a private runtime folder, its state with it; the program and the
# tools find it there.
pulse="$E2E_TMP/pulse"
mkdir -m 700 "$pulse"
export XDG_RUNTIME_DIR="$pulse" PULSE_SERVER="unix:$pulse/native" PULSE_SINK="$SINK"
unset PULSE_COOKIE
HOME="$pulse" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --disallow-module-loading=no --log-target=stderr \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$pulse/native" \
    -L "module-null-sink sink_name=$SINK rate=48000" >"$E2E_TMP/pulse.log" 2>&1 &
server=$!
E2E_PIDS+=($server)
# A stopped server takes no signal but SIGKILL and SIGCONT: it is woken before the clean-up.
trap 'kill -CONT $server 2>/dev/null; e2e_cleanup' EXIT
poll 15 pactl info >/dev/null 2>&1 || fail "pulseaudio did not answer: $(tail -n 5 "$E2E_TMP/pulse.log")"
# An idle null sink sleeps for long stretches and is slow to serve a new stream, which a
# real device's sink is not: a silent stream keeps it awake.
pacat --raw --latency-msec=20 </dev/zero >/dev/null 2>&1 &
E2E_PIDS+=($!)
playing_streams() { [ -n "$(pactl list short sink-inputs)" ]; }
poll 15 playing_streams || fail "the keep-awake stream did not reach the server"

# rms SECONDS: the RMS amplitude of what the sink plays over the next SECONDS of the
# server's time: as many bytes as its monitor gives in that time (48 kHz, two 16-bit
# channels), however long the recorder takes to write them.
rms() {
    local file="$E2E_TMP/monitor.wav" pid from span
    rm -f "$file"
    parec --device="$SINK.monitor" --file-format=wav --format=s16le --rate=48000 \
        --channels=2 "$file" &
    pid=$!
    # parec takes a moment to connect: the span starts once it writes.
    recording() { [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -gt 4096 ]; }
    poll 10 recording || fail "parec recorded nothing"
    from=$(stat -c %s "$file")
    span=$(awk -v s="$1" 'BEGIN { printf "%d", s * 48000 * 4 }')
    recorded() { [ "$(stat -c %s "$file")" -ge $((from + span)) ]; }
    poll 30 recorded || fail "the monitor gave too little sound"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    sox "$file" -n stat 2>&1 | awk '/^RMS +amplitude/ {print $3}'
}
# expect_sound heard|silent WHAT: a second measured against the threshold. Silence must be
# there at once; a sound that comes back may take its time to reach the device, so a
# second with it is waited for, ten at most.
expect_sound() {
    local level deadline=$((SECONDS + 10))
    case "$1" in
    heard)
        until level=$(rms 1) && awk -v l="$level" -v t="$HEARD" 'BEGIN { exit !(l > t) }'; do
            [ $SECONDS -lt $deadline ] || fail "$2 should be heard: RMS $level"
        done ;;
    silent)
        level=$(rms 1)
        awk -v l="$level" -v t="$SILENT" 'BEGIN { exit !(l < t) }' ||
            fail "$2 should be silent: RMS $level" ;;
    esac
    echo "sound: $2: RMS $level ($1)"
}

start_display 1280x1024
dir=$(install_dir "$exe")
# Every clip a tone. The Korean introduction, which the pane plays from start-up, lasts
# about fifty seconds, time enough for the first steps on a loaded machine; the English one is silent sound for half a minute, so the panel
# plays a clip with sound that adds nothing to what is heard; the category clips last
# about ten seconds each.
"$MAKE_CLIPS" "$dir" --fps 60 --size 160x120 --tone 0.3 >/dev/null
"$MAKE_CLIPS" "$dir" --fps 10 --size 160x120 --tone 0.3 --only main.avi >/dev/null
"$MAKE_CLIPS" "$dir" --fps 5 --size 160x120 --tone 0 --only main_eng.avi >/dev/null

start_app "$dir/vestora"
wait_window "Vestora 05 Vol. 1 "
read_geometry
expect_screen start
expect_sound heard "the side pane at start-up"

click "$SPOT_ENGLISH"
expect_screen playback 5
expect_sound silent "the side pane while the panel plays a clip with sound"
click "$SPOT_BACK"
expect_screen english 5
expect_sound heard "the side pane once the panel is left"

# Once the pane's clip has come to rest, nothing plays.
pane_ended() { [ "$(rms 0.5 | awk -v t="$SILENT" '{ print ($1 < t) }')" = 1 ]; }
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
kill -STOP "$server"
click "$SPOT_BACK"
expect_screen english 5
click "$SPOT_MAN_ENG"
expect_screen playback 5
click "$SPOT_CLOSE"
wait_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT with the sound server stopped"
kill -CONT "$server"
echo "PASS"
