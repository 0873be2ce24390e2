#!/usr/bin/env bash
# The side movie pane in the real program, at client (992, 208), 239x203, where the form
# puts it. Without main.avi beside the executable the program still comes up and the pane
# says so in its display. With it, the pane plays it from start-up (its picture changes
# between two screenshots half a second apart) and draws its control bar: the grey bar along
# its bottom with the play/pause and stop glyphs. Close ends the program with 0 either way.
# Usage: sidepane.sh VESTORA_EXECUTABLE MAKE_CLIPS_EXECUTABLE
source "$(dirname "$0")/lib.sh"
exe="$1"
make_clips="$2"

readonly PANE_X=992 PANE_Y=208 PANE_W=239 PANE_H=203 BAR_H=26

start_display 1280x1024
dir=$(install_dir "$exe")

# pane_part X Y W H OUT: a screenshot's crop of the pane, X and Y from its corner.
pane_part() {
    crop "$E2E_TMP/shot.png" $((CLIENT_X + PANE_X + $1)) $((CLIENT_Y + PANE_Y + $2)) "$3" "$4" "$5"
}

# count_colour FILE HEX: how many pixels of FILE have exactly that colour.
count_colour() {
    convert "$1" -format %c histogram:info:- |
        awk -v hex="$2" 'toupper($0) ~ hex { sum += $1 } END { print sum + 0 }'
}

# The bar: mostly the classic grey face, with black glyphs on its buttons.
bar_drawn() {
    shot
    pane_part 0 $((PANE_H - BAR_H)) "$PANE_W" "$BAR_H" "$E2E_TMP/bar.png"
    local grey black
    grey=$(count_colour "$E2E_TMP/bar.png" "#C0C0C0")
    black=$(count_colour "$E2E_TMP/bar.png" "#000000")
    [ "$grey" -ge $((PANE_W * BAR_H / 2)) ] && [ "$black" -ge 40 ]
}

# Light pixels inside the display's bevel: the message's text.
message_drawn() {
    shot
    pane_part 1 1 $((PANE_W - 2)) $((PANE_H - BAR_H - 2)) "$E2E_TMP/display.png"
    local lit
    lit=$(convert "$E2E_TMP/display.png" -colorspace Gray -threshold 38% \
        -format '%[fx:round(mean*w*h)]' info:)
    [ "$lit" -ge 40 ]
}

close_app() {
    layout
    click_at $((ANCHOR_X + 402 + 50)) $((ANCHOR_Y + 651 + 14))
    wait_exit 5
    [ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"
}

# No clip: the window comes up all the same and the pane shows why it has no picture.
start_app "$dir/vestora"
wait_window "Vestora 05 Vol. 1 "
read_geometry
poll 15 message_drawn || fail "the pane shows no message without main.avi"
close_app
echo "without main.avi: the program starts and the pane shows its message"

"$make_clips" "$dir" --fps 30 --only main.avi >/dev/null || fail "make-clips failed"
[ -s "$dir/main.avi" ] || fail "make-clips wrote no main.avi"
start_app "$dir/vestora"
wait_window "Vestora 05 Vol. 1 "
read_geometry
poll 15 bar_drawn || fail "the pane's control bar is not drawn at ($PANE_X, $PANE_Y)"

# The picture moves: a later screenshot differs from the first in the pane's display.
shot
pane_part 0 0 "$PANE_W" $((PANE_H - BAR_H)) "$E2E_TMP/first.png"
picture_moves() {
    shot
    pane_part 0 0 "$PANE_W" $((PANE_H - BAR_H)) "$E2E_TMP/second.png"
    [ "$(pixel_difference "$E2E_TMP/first.png" "$E2E_TMP/second.png")" -ge 200 ]
}
poll 15 picture_moves || fail "the pane's picture does not change while main.avi plays"
colours=$(convert "$E2E_TMP/second.png" -format '%k' info:)
[ "$colours" -ge 16 ] || fail "the pane shows no picture (only $colours colours)"
echo "pane plays: $(pixel_difference "$E2E_TMP/first.png" "$E2E_TMP/second.png") pixels changed," \
    "$colours colours"

# Close still ends the program with 0 while the pane plays.
close_app
echo "PASS"
