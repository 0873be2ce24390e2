#!/usr/bin/env bash
# A whole visit through the accessibility bus alone, as a screen reader drives it: the
# program's AT-SPI tree read and its buttons pressed by their "Press" actions (atspi.py),
# on a private session bus with its own accessibility bus, so that no desktop's bus and no
# other test's are involved.
# Usage: atspi.sh VESTORA MAKE_CLIPS SOURCE_DIR
source "$(dirname "$0")/preamble.sh"

# Debian's own interpreter: pyatspi is a Debian package, which another python3 earlier on
# PATH does not see.
PYTHON=/usr/bin/python3
# shellcheck source=session-bus.sh
source "$(dirname "$0")/session-bus.sh"
need_bus_tools
if ! [ -x "$PYTHON" ] || ! "$PYTHON" -c 'import pyatspi' 2>/dev/null; then
    [ -n "${CI:-}" ] && fail "pyatspi for $PYTHON is not installed"
    echo "SKIP: pyatspi for $PYTHON is not installed"
    exit 77
fi

start_display 1280x1024
start_session_buses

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
