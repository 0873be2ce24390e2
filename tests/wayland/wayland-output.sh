#!/usr/bin/env bash
# Usage: wayland-output.sh TESTS SOURCE_DIR: runs the screen outputs' Wayland rows
# (tests/output) as a client of a headless sway of their own (as the end-to-end tests'
# unprivileged user when run as root), then the case with pictures forced through Qt, in a
# process of its own.
source "$2/tests/e2e/lib.sh"
tests="$1"
for tool in sway grim; do
    if ! command -v "$tool" >/dev/null; then
        [ -n "${CI:-}" ] && fail "$tool is not installed"
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
wayland_setup
mkdir -p "$WL_DIR/bin"
cp "$tests" "$WL_DIR/bin/screen-output-tests"
chmod -R a+rX "$WL_DIR/bin"
# One window, tiled alone over the whole output with no border: window and output
# coordinates are one.
printf '%s\n' 'output HEADLESS-1 resolution 640x480 position 0 0' 'default_border none' \
    >"$WL_DIR/sway.conf"
chmod a+r "$WL_DIR/sway.conf"
as_wayland_user exec sway -c "$WL_DIR/sway.conf" >"$E2E_TMP/sway.log" 2>&1 &
E2E_PIDS+=($!)
wait_wayland_socket 30
through='Wayland/*.PicturesArePaintedThroughQt/*'
as_wayland_user QT_QPA_PLATFORM=wayland "$WL_DIR/bin/screen-output-tests" \
    --gtest_filter="Wayland/*-$through" || fail "the subsurface cases failed"
as_wayland_user QT_QPA_PLATFORM=wayland VESTORA_VIDEO_THROUGH_QT=1 \
    "$WL_DIR/bin/screen-output-tests" --gtest_filter="$through" ||
    fail "the case through Qt failed"
echo "PASS"
