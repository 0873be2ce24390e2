#!/usr/bin/env bash
# A whole visit through the accessibility bus alone, as a screen reader drives it: the
# program's AT-SPI tree read and its buttons pressed by their "Press" actions (atspi.py),
# on a private session bus with its own accessibility bus, so that no desktop's bus and no
# other test's are involved.
# Usage: atspi.sh VESTORA MAKE_CLIPS SOURCE_DIR
source "$(dirname "$0")/lib.sh"
exe="$1"
MAKE_CLIPS="$2"

# Debian's own interpreter: pyatspi is a Debian package, which another python3 earlier on
# PATH does not see.
PYTHON=/usr/bin/python3
LAUNCHER=/usr/libexec/at-spi-bus-launcher
missing=""
[ -x "$PYTHON" ] && "$PYTHON" -c 'import pyatspi' 2>/dev/null || missing="pyatspi for $PYTHON"
[ -x "$LAUNCHER" ] || missing="$LAUNCHER"
command -v dbus-daemon >/dev/null || missing="dbus-daemon"
command -v gdbus >/dev/null || missing="gdbus"
if [ -n "$missing" ]; then
    [ -n "${CI:-}" ] && fail "$missing is not installed"
    echo "SKIP: $missing is not installed"
    exit 77
fi

# The accessibility bus's socket goes under XDG_RUNTIME_DIR, and otherwise into the home
# folder under the display's number, where tests running at once could meet.
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

start_display 1280x1024

# Buses are ended after the program (E2E_PIDS in order): the program would otherwise see
# its bus go away while it is still running.
dbus-daemon --session --nofork --nopidfile --address="unix:dir=$E2E_TMP" \
    --print-address=1 >"$E2E_TMP/session-bus" 2>"$E2E_TMP/session-bus.log" &
SESSION_BUS_PID=$!
poll 10 test -s "$E2E_TMP/session-bus" || fail "the session bus did not start"
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$E2E_TMP/session-bus")

"$LAUNCHER" --launch-immediately >"$E2E_TMP/a11y-bus.log" 2>&1 &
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
# Ended last but the display: the launcher ends the accessibility bus (and with it the
# registry) as it goes, and the session bus goes after it.
ended_buses() {
    local pid
    for pid in "$LAUNCHER_PID" "$SESSION_BUS_PID"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
atspi_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    ended_buses
    e2e_cleanup
}
trap atspi_cleanup EXIT

dir=$(install_dir "$exe")
make_clips "$dir"
# The bridge exposes the tree to any client, as it does once a screen reader is on, without
# telling the program that one is (which would silence the program's own voice).
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_app "$dir/vestora"
wait_window "Vestora 05 Vol. 1 "

"$PYTHON" "$(dirname "$0")/atspi.py" "$APP_PID" || fail "the accessibility checks failed"
wait_exit 5
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"
echo "PASS"
