#!/usr/bin/env bash
# Usage: x11-output.sh TESTS SOURCE_DIR: runs the screen outputs' X11 rows (tests/output) on
# an Xvfb of their own, then the case that needs shared memory switched off, in a process of
# its own, once by Qt's switch and once by ours.
set -uo pipefail
tests="$1"
DISPLAY_TMP=$(mktemp -d)
source "$2/tests/e2e/display.sh"
trap 'kill_own "${DISPLAY_PIDS[@]}"; rm -rf "$DISPLAY_TMP"' EXIT
start_display 640x480 || exit 1
export QT_QPA_PLATFORM=xcb
through='X11/*.PicturesArePaintedThroughQt/*'
"$tests" --gtest_filter="X11/*:HeldX11Server.*-$through" || exit 1
QT_XCB_NO_MITSHM=1 "$tests" --gtest_filter="$through" || exit 1
VESTORA_VIDEO_THROUGH_QT=1 "$tests" --gtest_filter="$through"
