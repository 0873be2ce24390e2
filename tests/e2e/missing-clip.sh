#!/usr/bin/env bash
# A clip that is missing: an error box titled after the executable; after OK and Back the
# selection screen is up and the program goes on. Whoever runs the kiosk reads it all on
# standard error: the version at start-up, the missing clip and a damaged one (the Korean
# man's, never opened by this English visit), a summary, and the box's text, each in one line
# naming the file; the visitor sees nothing of it.
# Usage: missing-clip.sh VESTORA MAKE_CLIPS SOURCE_DIR
source "$(dirname "$0")/preamble.sh"
open_desktop
rm "$dir/man_eng.avi"
head -c 3000 "$dir/man.avi" | tr 'A-Za-z' 'N-ZA-Mn-za-m' >"$dir/damaged" && mv "$dir/damaged" "$dir/man.avi"
start_app_apart "$dir/vestora"
wait_window "Vestora 05 Vol. 1 "
MAIN_WID=$WID
read_geometry

# Each kind of line once, whole, naming what it is about.
logged() { [ "$(grep -cE "$1" "$E2E_TMP/app.err")" -eq 1 ]; }
version=$(sed -n 's/^project(Vestora VERSION \([0-9.]*\) .*/\1/p' "$3/CMakeLists.txt")
[ -n "$version" ] || fail "cannot read the build's version"
poll 5 logged "^vestora: version ${version//./\\.} \(package ${version//./\\.}-[0-9]+\), clips in ${dir//./\\.}, window system xcb$" ||
    fail "no start-up line with the version $version: $(cat "$E2E_TMP/app.err")"
poll 60 logged '^vestora: clips: 2 of 10 need attention' ||
    fail "the clip check did not end with its summary: $(cat "$E2E_TMP/app.err")"
logged "^vestora: clip ${dir//./\\.}/man_eng\.avi: missing \(needs exactly 592 frames\)$" ||
    fail "the missing clip has no line: $(cat "$E2E_TMP/app.err")"
logged "^vestora: clip ${dir//./\\.}/man\.avi: unreadable: .*man\.avi" ||
    fail "the damaged clip has no line: $(cat "$E2E_TMP/app.err")"
[ "$(grep -c '^vestora: clip ' "$E2E_TMP/app.err")" -eq 2 ] ||
    fail "clips that are right are logged: $(cat "$E2E_TMP/app.err")"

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
logged "^vestora: error: .*${dir//./\\.}/man_eng\.avi.*\.$" ||
    fail "the error box's text has no line: $(cat "$E2E_TMP/app.err")"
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
