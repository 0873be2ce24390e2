#!/usr/bin/env bash
# A clip that is missing: an error box titled after the executable; after OK and Back the
# selection screen is up and the program goes on.
# Usage: missing-clip.sh VESTORA MAKE_CLIPS SOURCE_DIR
source "$(dirname "$0")/preamble.sh"
open_desktop
rm "$dir/man_eng.avi"
start_app "$dir/vestora"
wait_window "Vestora 05 Vol. 1 "
MAIN_WID=$WID
read_geometry

click "$SPOT_ENGLISH"
expect_screen english 30
click "$SPOT_MAN_ENG"
wait_window "vestora" 10
# OK, as a person presses it: the box has the focus and Return presses its one button.
box_closed() { ! xdotool search --onlyvisible --name '^vestora$' >/dev/null 2>&1; }
press_ok() {
    local box
    box=$(xdotool search --onlyvisible --name '^vestora$' 2>/dev/null | tail -n1) || return 0
    xdotool windowactivate --sync "$box" key Return >/dev/null 2>&1 || true
    poll 1 box_closed
}
poll 10 press_ok || fail "the error box did not close"
WID=$MAIN_WID
expect_screen playback 5
click "$SPOT_BACK"
expect_screen english 5
# The program goes on: another clip still plays and comes back.
click "$SPOT_CHILD_ENG"
expect_screen playback 5
expect_screen english 30
click "$SPOT_CLOSE"
wait_exit 5
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"
echo "PASS"
