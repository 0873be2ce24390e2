# A real sound server for the end-to-end tests: PulseAudio with null sinks in a private
# runtime folder, what a sink plays recorded from its monitor with parec and measured with
# sox. Sourced after lib.sh.
#   start_pulse SINK...   starts the server with these sinks (the first is the default one,
#                         exported as PULSE_SINK); sets PULSE_PID and exports what the
#                         program and the tools need to find it
#   rms SECONDS [SINK]    the RMS amplitude a sink plays over that much of the server's time

# A steady tone at amplitude 0.3 has an RMS near 0.2 on the monitor; a silent sink 0.
readonly SILENT=0.005 HEARD=0.05

# Fails, or skips outside CI, when a tool the sound checks use is missing.
need_sound_tools() {
    local tool
    for tool in pulseaudio pactl pacat parec sox "$@"; do
        if ! command -v "$tool" >/dev/null; then
            [ -n "${CI:-}" ] && fail "$tool is not installed (scripts/deps)"
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
}

start_pulse() {
    local pulse="$E2E_TMP/pulse" sink loads=()
    mkdir -m 700 "$pulse"
    for sink in "$@"; do loads+=(-L "module-null-sink sink_name=$sink rate=48000"); done
    export XDG_RUNTIME_DIR="$pulse" PULSE_SERVER="unix:$pulse/native" PULSE_SINK="$1"
    unset PULSE_COOKIE
    HOME="$pulse" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        --disallow-module-loading=no --log-target=stderr \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$pulse/native" \
        "${loads[@]}" >"$E2E_TMP/pulse.log" 2>&1 &
    PULSE_PID=$!
    E2E_PIDS+=($PULSE_PID)
    poll 15 pactl info >/dev/null 2>&1 ||
        fail "pulseaudio did not answer: $(tail -n 5 "$E2E_TMP/pulse.log")"
    # An idle null sink sleeps for long stretches and is slow to serve a new stream, which a
    # real device's sink is not: a silent stream keeps each awake.
    for sink in "$@"; do
        PULSE_SINK="$sink" pacat --raw --latency-msec=20 </dev/zero >/dev/null 2>&1 &
        E2E_PIDS+=($!)
    done
    pulse_streams_at_least() { [ "$(pactl list short sink-inputs | wc -l)" -ge "$1" ]; }
    poll 15 pulse_streams_at_least $# || fail "the keep-awake streams did not reach the server"
}

# As many bytes as the monitor gives in that span (48 kHz, two 16-bit channels), however
# long the recorder takes to write them.
rms() {
    local sink="${2:-$PULSE_SINK}" file="$E2E_TMP/monitor.wav" pid from span
    rm -f "$file"
    parec --device="$sink.monitor" --file-format=wav --format=s16le --rate=48000 \
        --channels=2 "$file" &
    pid=$!
    # parec takes a moment to connect: the span starts once it writes.
    recording() { [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -gt 4096 ]; }
    poll 10 recording || fail "parec recorded nothing"
    from=$(stat -c %s "$file")
    span=$(awk -v s="$1" 'BEGIN { printf "%d", s * 48000 * 4 }')
    recorded() { [ "$(stat -c %s "$file")" -ge $((from + span)) ]; }
    poll 30 recorded || fail "the monitor gave too little sound"
    kill_own "$pid"
    wait "$pid" 2>/dev/null || true
    sox "$file" -n stat 2>&1 | awk '/^RMS +amplitude/ {print $3}'
}

# The streams the server plays now, one line each (for a failure's report): which client,
# whether it is corked, and how much it holds.
describe_streams() {
    pactl list sink-inputs 2>/dev/null | awk '
        /^Sink Input #/ { if (line) print line; line = $0 }
        /application.name =|media.name =|Corked:|Buffer Latency:|Sink:/ {
            sub(/^[ \t]+/, ""); line = line "; " $0 }
        END { if (line) print line }'
}

# above LEVEL THRESHOLD / below LEVEL THRESHOLD
above() { awk -v l="$1" -v t="$2" 'BEGIN { exit !(l > t) }'; }
below() { awk -v l="$1" -v t="$2" 'BEGIN { exit !(l < t) }'; }

# A recording of everything a sink plays from now on, read while it goes on: nothing is
# missed however late the reading comes.
#   record_from SINK   starts it (once the recorder writes), ending any before on that sink
#   recorded_peak SINK the largest amplitude in it so far, 0 to 1
record_from() {
    local file="$E2E_TMP/record-$1.raw" pid_var="RECORD_PID_${1//[^A-Za-z0-9]/_}"
    if [ -n "${!pid_var:-}" ]; then
        kill_own "${!pid_var}"
        wait "${!pid_var}" 2>/dev/null || true
    fi
    rm -f "$file"
    parec --device="$1.monitor" --raw --format=s16le --rate=48000 --channels=2 >"$file" &
    printf -v "$pid_var" %s "$!"
    E2E_PIDS+=($!)
    started() { [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -gt 4096 ]; }
    poll 10 started || fail "parec recorded nothing from $1"
}
recorded_peak() {
    sox -t raw -r 48000 -e signed -b 16 -c 2 "$E2E_TMP/record-$1.raw" -n stat 2>&1 |
        awk '/^Maximum amplitude/ {print $3}'
}
