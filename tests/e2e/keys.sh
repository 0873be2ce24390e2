#!/usr/bin/env bash
# A whole visit by keys alone (Tab, the arrows, Return, Space, Escape), each screen
# recognised by screenshot; the focus ring shows only once a key has been used, and a click
# hides it again. The ring covers none of the painted words, at scale 1 and 2; a stray
# arrow and Enter never end the program, Close by keys asks and a second Enter ends it.
# Usage: keys.sh VESTORA MAKE_CLIPS SOURCE_DIR
source "$(dirname "$0")/preamble.sh"
open_desktop
open_at_start "$dir"
SCREEN_TOLERANCE=$RING_TOLERANCE

key() {
    xdotool key --window "$WID" "$@"
}
# Screen pixels per layout unit.
SCALE=1
# The ring's reach beyond a click area, and a margin beyond it that takes in neighbours.
REACH=4
AROUND=8
# crop_spot FILE SPOT MARGIN OUT: a click area (DX DY W H from the anchor) and MARGIN units
# round it, in screen pixels.
crop_spot() {
    local spot
    read -r -a spot <<<"$2"
    layout
    crop "$1" $(((CLIENT_X + ANCHOR_X + spot[0] - $3) * SCALE)) \
        $(((CLIENT_Y + ANCHOR_Y + spot[1] - $3) * SCALE)) $(((spot[2] + 2 * $3) * SCALE)) \
        $(((spot[3] + 2 * $3) * SCALE)) "$4"
}
# The ring's bright inner line, looked for around a click area.
ring_around() {
    shot
    crop_spot "$E2E_TMP/shot.png" "$1" "$REACH" "$E2E_TMP/spot.png"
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
# The screen as painted, without a ring, for ring_clear_of_text: a click hides the ring.
shot_plain() {
    click_at 5 5
    poll 5 no_ring_anywhere || fail "the ring stayed after a click"
    cp "$E2E_TMP/shot.png" "$E2E_TMP/plain.png"
}
# ring_clear_of_text SPOT NAME: the ring shows round SPOT and none of its pixels lies on, or
# next to, a pixel of painted ink (the words, counts and rules, darker than the paper) of the
# screen as painted, in SPOT or round it.
ring_clear_of_text() {
    expect_ring "$1" "$2"
    crop_spot "$E2E_TMP/shot.png" "$1" "$AROUND" "$E2E_TMP/with.png"
    crop_spot "$E2E_TMP/plain.png" "$1" "$AROUND" "$E2E_TMP/without.png"
    convert "$E2E_TMP/with.png" "$E2E_TMP/without.png" -compose difference -composite \
        -colorspace gray -threshold 0 "$E2E_TMP/ringmask.png"
    convert "$E2E_TMP/without.png" -colorspace gray -threshold 78% -negate \
        -morphology Dilate Square:1 "$E2E_TMP/inkmask.png"
    local ring ink overlap
    ring=$(convert "$E2E_TMP/ringmask.png" -format '%[fx:int(mean*w*h)]' info:)
    ink=$(convert "$E2E_TMP/inkmask.png" -format '%[fx:int(mean*w*h)]' info:)
    overlap=$(convert "$E2E_TMP/ringmask.png" "$E2E_TMP/inkmask.png" -compose multiply \
        -composite -format '%[fx:int(mean*w*h)]' info:)
    [ "$ring" -gt 0 ] && [ "$ink" -gt 0 ] || fail "no ring ($ring) or no ink ($ink) round $2"
    [ "$overlap" -eq 0 ] || fail "the ring round $2 lies on $overlap pixels of its ink"
    echo "ring clear of the ink: $2 ($ring ring pixels)"
}
# rings_clear_of_text SPOT NAME ...: from the screen as painted, with the focus on the last
# label, the first key shows its ring and Shift+Tab goes back through the others.
rings_clear_of_text() {
    shot_plain
    local spots=("$@") i
    key Return
    for ((i = ${#spots[@]} - 2; i >= 0; i -= 2)); do
        ring_clear_of_text "${spots[i]}" "${spots[i + 1]}"
        if [ "$i" -gt 0 ]; then key shift+Tab; fi
    done
}
ENGLISH_LABELS=("$SPOT_TITLE_ENG" "Whole collection" "$SPOT_MAN_ENG" Man "$SPOT_WOMAN_ENG" Woman
    "$SPOT_CHILD_ENG" Child "$SPOT_BABY_ENG" Baby)
KOREAN_LABELS=("$SPOT_TITLE" "전체 컬렉션" "$SPOT_MAN" 남성 "$SPOT_WOMAN" 여성 "$SPOT_CHILD" 아동
    "$SPOT_BABY" 유아)
# Close shows that it asks on itself: its area as it looks now, and whether it changed.
close_looks() {
    shot
    crop_spot "$E2E_TMP/shot.png" "$SPOT_CLOSE" 0 "$E2E_TMP/$1.png"
}
close_differs_from() {
    close_looks close-now
    [ "$(pixel_difference "$E2E_TMP/close-now.png" "$E2E_TMP/$1.png")" -gt 20 ]
}
close_is_as() { ! close_differs_from "$1"; }

# The start screen as painted, to compare rings with: the picture is up round the language
# buttons (their words and the paper, not a window still coming up, which a slow or
# sanitized program can show for a while) and stays so between two looks, and no ring shows.
start_painted() {
    no_ring_anywhere || return 1
    crop_spot "$E2E_TMP/shot.png" "$SPOT_KOREAN" "$AROUND" "$E2E_TMP/probe.png"
    local colours
    colours=$(convert "$E2E_TMP/probe.png" -format '%k' info:)
    if [ "$colours" -gt 2 ] && [ -f "$E2E_TMP/probe-before.png" ] &&
        [ "$(pixel_difference "$E2E_TMP/probe.png" "$E2E_TMP/probe-before.png")" -eq 0 ]; then
        return 0
    fi
    cp "$E2E_TMP/probe.png" "$E2E_TMP/probe-before.png"
    return 1
}
# Before any key the start screen is as painted: no ring.
poll 20 start_painted || fail "a focus ring shows before any key, or the start screen is not up"
cp "$E2E_TMP/shot.png" "$E2E_TMP/plain.png"
ring_clear_of_text_start() {
    key Return # the first key shows where the keys are, on the Korean button, and no more
    ring_clear_of_text "$SPOT_KOREAN" "the Korean button"
    key Right
    ring_clear_of_text "$SPOT_ENGLISH" "the English button"
    key Left
}
ring_clear_of_text_start
expect_screen start 5
# A stray Down and Enter: Down goes to Close (Back is disabled here), and Enter on it only
# asks; Escape takes the question back and Up returns to the Korean button.
key Down
expect_ring "$SPOT_CLOSE" "Close, by Down"
close_looks close-ring
key Return
poll 5 close_differs_from close-ring || fail "Close did not show that it asks"
kill -0 "$APP_PID" || fail "one Enter on Close ended the program"
echo "Down, Enter: Close asks, the program runs"
key Escape
poll 5 close_is_as close-ring || fail "Close still asks after Escape"
key Up
expect_ring "$SPOT_KOREAN" "the Korean button, by Up from Close"
expect_screen start 5
kill -0 "$APP_PID" || fail "the program ended"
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
# The ring round each label of the English selection leaves its words as painted.
rings_clear_of_text "${ENGLISH_LABELS[@]}"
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
# The Korean selection, by Back during its introduction: its labels' rings too. Back comes
# to the selection with the focus on its first label; Tab goes to the last.
key Return
expect_screen playback 5
key Escape
expect_screen korean 5
for _ in 1 2 3 4; do key Tab; done
expect_ring "$SPOT_BABY" "유아"
rings_clear_of_text "${KOREAN_LABELS[@]}"
key Escape
expect_screen start 5
expect_ring "$SPOT_KOREAN" "the Korean button, after Back from the Korean selection"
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
# Close asks on Return, and a second Return ends the program with exit code 0.
close_looks close-ring
key Return
poll 5 close_differs_from close-ring || fail "Close did not show that it asks"
kill -0 "$APP_PID" || fail "one Enter on Close ended the program"
key Return
wait_exit 5
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"
echo "Close, Enter, Enter: exit 0"

# At scale 2 on a bare screen (QT_SCALE_FACTOR, as on a HiDPI screen under X11), the rings
# round every label of both selections leave the words as painted, in the screen's pixels.
SCALE=2
start_bare_display 2560x2048
QT_SCALE_FACTOR=$SCALE start_app "$dir/vestora"
wait_window "Vestora 05 Vol. 1 "
covers_screen() {
    read_geometry
    [ "$CLIENT_X" -eq 0 ] && [ "$CLIENT_Y" -eq 0 ] && [ "$OUTER_W" -eq 2560 ]
}
poll 10 covers_screen || fail "the window does not cover the screen at scale 2"
# No window manager gives it the keyboard: it is given here, as a kiosk's session would.
xdotool windowfocus --sync "$WID"
CLIENT_X=0 CLIENT_Y=0 OUTER_W=1280 OUTER_H=1024
rm -f "$E2E_TMP/probe-before.png"
poll 20 start_painted || fail "a focus ring shows before any key at scale 2, or the start screen is not up"
cp "$E2E_TMP/shot.png" "$E2E_TMP/plain.png"
ring_clear_of_text_start
key Right
key Return
key Escape
expect_ring "$SPOT_TITLE_ENG" "Whole collection, at scale 2"
for _ in 1 2 3 4; do key Tab; done
rings_clear_of_text "${ENGLISH_LABELS[@]}"
key Escape
key Left
key Return
key Escape
expect_ring "$SPOT_TITLE" "전체 컬렉션, at scale 2"
for _ in 1 2 3 4; do key Tab; done
rings_clear_of_text "${KOREAN_LABELS[@]}"
for _ in 1 2 3 4 5 6; do key Tab; done
expect_ring "$SPOT_CLOSE" "Close, at scale 2"
key Return
key Return
wait_exit 5
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT at scale 2"
echo "PASS"
