#!/usr/bin/env bash
# Exit codes a supervisor can trust. A start-up that fails says why in one line on standard
# error and ends with 1: with no display at all, with a display that does not answer (no
# abort, no core file, no box), and with the movie control impossible to create (its box
# first, then 1). Close and closing the window end with 0.
# Usage: exit-codes.sh VESTORA WITHOUT_CONTROLS_EXECUTABLE
source "$(dirname "$0")/lib.sh"
exe="$1"
without_controls="$2"

dir=$(install_dir "$exe")
mkdir -p "$E2E_TMP/cwd"

# run_without_display ENV...: runs the program with that environment in an empty directory
# that allows core files; sets APP_EXIT.
run_without_display() {
    set +e
    (cd "$E2E_TMP/cwd" && ulimit -c unlimited &&
        exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" \
            timeout 60 "$dir/vestora" >"$E2E_TMP/app.log" 2>"$E2E_TMP/app.err")
    APP_EXIT=$?
    set -e
    [ "$APP_EXIT" -eq 1 ] || fail "exit code $APP_EXIT without a display, not 1"
    [ -z "$(ls -A "$E2E_TMP/cwd")" ] || fail "left $(ls "$E2E_TMP/cwd") behind"
}

run_without_display
expect_one_line "$E2E_TMP/app.err" '^vestora: cannot start: no display.*DISPLAY' only
# A display number nothing listens on: Qt gives up on it.
unused=87
while [ -e "/tmp/.X11-unix/X$unused" ] || [ -e "/tmp/.X$unused-lock" ]; do unused=$((unused + 1)); done
run_without_display DISPLAY=:$unused
expect_one_line "$E2E_TMP/app.err" "^vestora: cannot start: no display: .*:$unused" only
echo "no display: exit 1"

start_display 1280x1024

# No movie control: the box, titled after the executable, while no main window shows.
cp "$without_controls" "$dir/vestora"
start_app_apart "$dir/vestora"
wait_window "vestora" 60
if xdotool search --onlyvisible --name '^Vestora 05 Vol. 1 $' >/dev/null 2>&1; then
    fail "the main window shows beside the start-up failure's box"
fi
poll 5 test -s "$E2E_TMP/app.err" || fail "nothing on standard error while the box shows"
expect_one_line "$E2E_TMP/app.err" '^vestora: cannot start: Class not registered$'
xdotool windowactivate --sync "$WID" key Return >/dev/null 2>&1 || true
wait_exit 10
[ "$APP_EXIT" -eq 1 ] || fail "exit code $APP_EXIT after the box, not 1"
echo "no movie control: box, then exit 1"

# Close, then closing the window through the window manager: 0 both times, nothing said.
cp "$exe" "$dir/vestora"
start_app_apart "$dir/vestora"
wait_window "Vestora 05 Vol. 1 "
read_geometry
click "$SPOT_CLOSE"
wait_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after Close"
! grep -q "cannot start" "$E2E_TMP/app.err" || fail "Close reported a failure"
echo "Close: exit 0"

start_app_apart "$dir/vestora"
wait_window "Vestora 05 Vol. 1 "
xdotool windowactivate --sync "$WID" key alt+F4 >/dev/null 2>&1 || true
wait_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after closing the window"
echo "closing the window: exit 0"
echo "PASS"
