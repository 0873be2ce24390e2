#!/usr/bin/env bash
# A whole visit by clicks at the painted labels, each screen recognised by screenshot.
# Usage: visit.sh VESTORA MAKE_CLIPS SOURCE_DIR
source "$(dirname "$0")/preamble.sh"
open_desktop
# The English introduction plays long enough (half a minute) to press Back in the middle of
# it even on a loaded machine, where each screenshot check can take seconds.
"$MAKE_CLIPS" "$dir" --fps 5 --size 160x120 --only main_eng.avi >/dev/null
start_app "$dir/vestora"
wait_window "Vestora 05 Vol. 1 "
read_geometry
expect_screen start

# Korean: the introduction plays to its end mark, then the Korean selection comes up.
click "$SPOT_KOREAN"
expect_screen playback 5
expect_screen korean 30
# A category clip plays and comes back by itself.
click "$SPOT_WOMAN"
expect_screen playback 5
expect_screen korean 30
# Back during a clip returns to the selection at once; Back again to the start.
click "$SPOT_BABY"
expect_screen playback 5
click "$SPOT_BACK"
expect_screen korean 5
click "$SPOT_BACK"
expect_screen start 5

# English, and Back during its introduction: the English selection at once.
click "$SPOT_ENGLISH"
expect_screen playback 5
click "$SPOT_BACK"
expect_screen english 5
# The whole collection in English plays to its own end mark.
click "$SPOT_TITLE_ENG"
expect_screen playback 5
expect_screen english 40
click "$SPOT_MAN_ENG"
expect_screen playback 5

# Close while a clip plays: the program ends at once with 0.
click "$SPOT_CLOSE"
wait_exit 5
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"
echo "PASS"
