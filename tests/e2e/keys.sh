#!/usr/bin/env bash
# A whole visit by keys alone (Tab, the arrows, Return, Space, Escape), each screen
# recognised by screenshot; the focus ring shows only once a key has been used, and a click
# hides it again.
# Usage: keys.sh VESTORA MAKE_CLIPS SOURCE_DIR
source "$(dirname "$0")/preamble.sh"
open_desktop
open_at_start "$dir"
SCREEN_TOLERANCE=$RING_TOLERANCE

key() {
    xdotool key --window "$WID" "$@"
}
# The ring's bright inner line, looked for inside a click area (DX DY W H from the anchor).
ring_around() {
    local spot
    read -r -a spot <<<"$1"
    layout
    shot
    crop "$E2E_TMP/shot.png" $((CLIENT_X + ANCHOR_X + spot[0])) $((CLIENT_Y + ANCHOR_Y + spot[1])) \
        "${spot[2]}" "${spot[3]}" "$E2E_TMP/spot.png"
    convert "$E2E_TMP/spot.png" -fill black +opaque 'rgb(255,208,0)' -fill white \
        -opaque 'rgb(255,208,0)' -format '%[fx:int(mean*w*h)]' info: >"$E2E_TMP/ring"
    [ "$(cat "$E2E_TMP/ring")" -gt 20 ]
}
no_ring_anywhere() {
    shot
    [ "$(convert "$E2E_TMP/shot.png" -fill black +opaque 'rgb(255,208,0)' -fill white \
        -opaque 'rgb(255,208,0)' -format '%[fx:int(mean*w*h)]' info:)" -eq 0 ]
}
expect_ring() {
    poll 5 ring_around "$1" || fail "no focus ring around $2"
    echo "ring: $2"
}

# Before any key the start screen is as painted: no ring.
no_ring_anywhere || fail "a focus ring shows before any key"
# The first key shows where the keys are, on the Korean button, and does nothing else.
key Return
expect_ring "$SPOT_KOREAN" "the Korean button"
expect_screen start 5
# Right arrow to English, Return chooses it; the introduction plays and ends.
key Right
expect_ring "$SPOT_ENGLISH" "the English button"
key Return
expect_screen playback 5
expect_screen english 30
# The selection comes up with the focus on its first label.
expect_ring "$SPOT_TITLE_ENG" "the whole collection"
# Tab through the painted order: whole collection, man, woman.
key Tab
expect_ring "$SPOT_MAN_ENG" "Man"
key Tab
expect_ring "$SPOT_WOMAN_ENG" "Woman"
# Down to Baby (below Woman), Space plays it; Escape steps back to the selection with the
# focus on Baby.
key Down
expect_ring "$SPOT_BABY_ENG" "Baby"
key space
expect_screen playback 5
key Escape
expect_screen english 5
expect_ring "$SPOT_BABY_ENG" "Baby, after Back"
# Escape again: the start screen, the focus on the language that was chosen.
key Escape
expect_screen start 5
expect_ring "$SPOT_ENGLISH" "the English button, after Back"
# Escape on the start screen does nothing, and no key closes the program: after it the arrows
# still move on the start screen.
key Escape
key Left
expect_ring "$SPOT_KOREAN" "the Korean button, after Escape on the start screen"
expect_screen start 5
kill -0 "$APP_PID" || fail "the program ended on Escape"
# A click hides the ring; the screen is as painted again.
click_at 5 5
poll 5 no_ring_anywhere || fail "the ring stayed after a click"
# Tab goes on from where the focus was, English, then past Back (disabled here) to Close;
# Shift+Tab goes back.
key Tab
expect_ring "$SPOT_ENGLISH" "the English button, by Tab"
key Tab
expect_ring "$SPOT_CLOSE" "Close"
key shift+Tab
expect_ring "$SPOT_ENGLISH" "the English button, by Shift+Tab"
key Tab
expect_ring "$SPOT_CLOSE" "Close again"
# Close is used by Return.
key Return
wait_exit 5
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"
echo "PASS"
