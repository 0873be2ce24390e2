#!/usr/bin/env bash
# The real program comes up maximized with its caption and the start screen where the layout
# puts it, its painted language buttons under their click areas; Close ends it with 0.
# Usage: startup.sh VESTORA_EXECUTABLE SOURCE_DIR
source "$(dirname "$0")/lib.sh"
exe="$1"
src="$2"

start_display 1280x1024
dir=$(install_dir "$exe")
start_app "$dir/vestora"
wait_window "Vestora 05 Vol. 1 "

xprop -id "$WID" _NET_WM_NAME | grep -qF '= "Vestora 05 Vol. 1 "' || fail "caption differs"
maximized() {
    local state
    state=$(xprop -id "$WID" _NET_WM_STATE)
    [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]
}
poll 10 maximized || fail "the window is not maximized"

read_geometry
[ "$OUTER_W" -eq 1280 ] || fail "a maximized window should span the screen, not $OUTER_W"
layout
centred 650 504
poll 10 screen_shows "$src/assets/start.gif" "$PIC_X" "$PIC_Y" ||
    fail "the start picture is not at ($PIC_X, $PIC_Y)"
echo "start picture at ($PIC_X, $PIC_Y) for an outer size of ${OUTER_W}x${OUTER_H}"

# The click areas, placed from the anchor, show exactly the part of the start picture that
# the artwork painted under them (the picture's offset from the anchor is 25, 62 here).
for spot in "326 448 144 29" "493 448 147 29"; do
    read -r dx dy w h <<<"$spot"
    crop "$E2E_TMP/shot.png" $((CLIENT_X + ANCHOR_X + dx)) $((CLIENT_Y + ANCHOR_Y + dy)) \
        "$w" "$h" "$E2E_TMP/spot-screen.png"
    crop "$src/assets/start.gif" $((ANCHOR_X + dx - PIC_X)) $((ANCHOR_Y + dy - PIC_Y)) \
        "$w" "$h" "$E2E_TMP/spot-picture.png"
    [ "$(pixel_difference "$E2E_TMP/spot-screen.png" "$E2E_TMP/spot-picture.png")" -eq 0 ] ||
        fail "click area at +$dx+$dy does not lie over its painted button"
    # A painted button is no blank paper: its area holds several colours.
    colours=$(convert "$E2E_TMP/spot-screen.png" -format '%k' info:)
    [ "$colours" -ge 3 ] || fail "nothing painted under the click area at +$dx+$dy"
done

click_at $((ANCHOR_X + 402 + 50)) $((ANCHOR_Y + 651 + 14))
wait_exit 5
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"
echo "PASS"
