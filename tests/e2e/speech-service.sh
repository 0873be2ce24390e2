# A private speech service for the end-to-end tests: speech-dispatcher with espeak-ng only,
# speaking through the test's PulseAudio server into a sink of the test's choosing, and
# logging everything it is told. Sourced after lib.sh and pulse.sh.
#   need_speech_service           fails, or skips outside CI, without espeak-ng's module
#   start_speech_dispatcher SINK  starts it; exports SPEECHD_ADDRESS for its clients
#   utterances [CLIENT]           what it was asked to say, a line each (see below)

SPEECHD_MODULE=/usr/lib/speech-dispatcher-modules/sd_espeak-ng

need_speech_service() {
    if ! [ -e "$SPEECHD_MODULE" ]; then
        [ -n "${CI:-}" ] && fail "$SPEECHD_MODULE is not installed"
        echo "SKIP: $SPEECHD_MODULE is not installed"
        exit 77
    fi
}

start_speech_dispatcher() {
    local speechd="$E2E_TMP/speechd"
    mkdir -p "$speechd/conf/modules" "$speechd/log"
    cp /etc/speech-dispatcher/modules/espeak-ng.conf "$speechd/conf/modules/"
    cat >"$speechd/conf/speechd.conf" <<CONF
LogLevel 5
AudioOutputMethod "pulse"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
CONF
    PULSE_SINK="$1" speech-dispatcher --run-single --timeout 0 --log-level 5 \
        --log-dir "$speechd/log" --config-dir "$speechd/conf" \
        --communication-method unix_socket --socket-path "$speechd/socket" \
        >"$E2E_TMP/speechd.out" 2>&1 &
    E2E_PIDS+=($!)
    poll 10 test -S "$speechd/socket" ||
        fail "speech-dispatcher did not start: $(tail -n 5 "$E2E_TMP/speechd.out")"
    export SPEECHD_ADDRESS="unix_socket:$speechd/socket"
    SPEECHD_LOG="$speechd/log/speech-dispatcher.log"
}

# What the service was asked to say, one utterance a line, each after the language and the
# voice it was to be said with ("en-Latn-US [English (America)]: Playing: Man"), read from
# the protocol lines of its log; with CLIENT, only what clients whose name contains it asked
# for. Each connection keeps its own name, language and voice; commands come in either case.
utterances() {
    [ -f "$SPEECHD_LOG" ] || return 0
    awk -v wanted="${1:-}" '
        { sub(/\r$/, "") }
        !/:DATA:\|/ { next }
        {
            line = $0
            sub(/:DATA:\|.*/, "", line); n = split(line, parts, " "); who = parts[n]
            data = $0; sub(/.*DATA:\|/, "", data)
        }
        { command = toupper(data) }
        command ~ /^SET SELF CLIENT_NAME / { name[who] = data; next }
        command ~ /^SET SELF LANGUAGE / { language[who] = substr(data, 19); next }
        command ~ /^SET SELF SYNTHESIS_VOICE/ { voice[who] = substr(data, 26); next }
        !inside[who] && command == "SPEAK" { inside[who] = 1; text[who] = ""; next }
        inside[who] && data == "." {
            inside[who] = 0
            if (index(name[who], wanted))
                print language[who] " [" voice[who] "]: " text[who]
            next
        }
        inside[who] { text[who] = text[who] (text[who] == "" ? "" : " ") data }
    ' "$SPEECHD_LOG"
}
