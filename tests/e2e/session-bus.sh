# A private D-Bus session bus with its own accessibility bus (at-spi2-core's launcher), so
# that no desktop's bus and no other test's are involved. Sourced after lib.sh.
#   need_bus_tools         fails, or skips outside CI, without what the buses need
#   start_session_buses    starts both, exports DBUS_SESSION_BUS_ADDRESS, and ends them
#                          after the program and before the display when the test ends
#   set_screen_reader true|false   what a screen reader sets as it starts or stops

A11Y_LAUNCHER=/usr/libexec/at-spi-bus-launcher

need_bus_tools() {
    local missing=""
    [ -x "$A11Y_LAUNCHER" ] || missing="$A11Y_LAUNCHER"
    command -v dbus-daemon >/dev/null || missing="dbus-daemon"
    command -v gdbus >/dev/null || missing="gdbus"
    if [ -n "$missing" ]; then
        [ -n "${CI:-}" ] && fail "$missing is not installed"
        echo "SKIP: $missing is not installed"
        exit 77
    fi
}

start_session_buses() {
    # The accessibility bus's socket goes under XDG_RUNTIME_DIR, and otherwise into the home
    # folder under the display's number, where tests running at once could meet.
    case "${XDG_RUNTIME_DIR:-}" in
    "$E2E_TMP"/*) ;;
    *)
        export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
        mkdir -m 700 "$XDG_RUNTIME_DIR"
        ;;
    esac
    dbus-daemon --session --nofork --nopidfile --address="unix:dir=$E2E_TMP" \
        --print-address=1 >"$E2E_TMP/session-bus" 2>"$E2E_TMP/session-bus.log" &
    SESSION_BUS_PID=$!
    poll 10 test -s "$E2E_TMP/session-bus" || fail "the session bus did not start"
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$E2E_TMP/session-bus")

    # The launcher keeps the screen reader's status in GSettings: kept in memory here, it
    # neither comes from the machine's settings nor outlives the test.
    GSETTINGS_BACKEND=memory "$A11Y_LAUNCHER" --launch-immediately >"$E2E_TMP/a11y-bus.log" 2>&1 &
    LAUNCHER_PID=$!
    # Asked whether the name has an owner, not the name itself: a call to org.a11y.Bus would
    # have the session bus start a second launcher of its own while ours is still coming up.
    launcher_ready() {
        gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
            -m org.freedesktop.DBus.NameHasOwner org.a11y.Bus 2>/dev/null | grep -q true
    }
    poll 10 launcher_ready || fail "the accessibility bus launcher did not take org.a11y.Bus"
    a11y_address=$(gdbus call --session -d org.a11y.Bus -o /org/a11y/bus \
        -m org.a11y.Bus.GetAddress) || fail "the launcher gave no accessibility bus address"
    echo "accessibility bus: $a11y_address"
    trap buses_cleanup EXIT
}

# Ended after the program, which would otherwise see its bus go away while it is still
# running, and before the display: the launcher ends the accessibility bus (and with it the
# registry) as it goes, and the session bus goes after it.
buses_cleanup() {
    local pid
    end_patterns
    kill_own "${E2E_PIDS[@]}"
    for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    for pid in "$LAUNCHER_PID" "$SESSION_BUS_PID"; do
        kill_own "$pid"
        wait "$pid" 2>/dev/null || true
    done
    e2e_cleanup
}

set_screen_reader() {
    gdbus call --session -d org.a11y.Bus -o /org/a11y/bus \
        -m org.freedesktop.DBus.Properties.Set org.a11y.Status ScreenReaderEnabled \
        "<$1>" >/dev/null || fail "the accessibility bus took no screen reader status"
}
