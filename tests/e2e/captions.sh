#!/usr/bin/env bash
# Captions as a visitor reads them, read back from screenshots by OCR (tesseract): beneath
# the panel's 640x480 picture an English WebVTT cue and then a Korean SubRip cue come at
# their times and go after them, C hides and shows them, a text stream inside an MKV clip
# (written by the ffmpeg tool) is read in the clip's language, the side pane shows its
# clip's captions and its bar's captions button hides and shows them, and a damaged caption
# file is said in one line of the log while its clip plays to its end. With "2", the English
# cue at scale 2 on a bare screen: read as well, in letters twice as tall.
# Usage: captions.sh VESTORA MAKE_CLIPS SOURCE_DIR [2]
source "$(dirname "$0")/preamble.sh"
ratio="${4:-1}"
for tool in tesseract ffmpeg; do
    if ! command -v "$tool" >/dev/null; then
        [ -n "${CI:-}" ] && fail "$tool is not installed"
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
tesseract --list-langs 2>/dev/null | grep -qx kor || fail "tesseract has no Korean (tesseract-ocr-kor)"

if [ "$ratio" = 1 ]; then
    open_desktop
else
    start_bare_display "$((1280 * ratio))x$((1024 * ratio))"
    dir=$(install_dir "$exe")
    make_clips "$dir"
fi
# The clips the captions are read on at the window's own size, their words where the author
# puts them.
"$MAKE_CLIPS" "$dir" --fps 10 --size 640x480 --only main_eng.avi >/dev/null
"$MAKE_CLIPS" "$dir" --fps 30 --size 640x480 --only main.avi >/dev/null
# Two and a half seconds between two cues: a loaded machine's screenshots, a second or more
# apart at scale 2, still see the gap.
cat >"$dir/main_eng.vtt" <<'VTT'
WEBVTT

00:00.800 --> 00:04.000
Welcome to the collection

00:06.500 --> 00:14.500
Garments in two languages
VTT
cat >"$dir/main.srt" <<'SRT'
1
00:00:00,500 --> 00:00:08,500
남성 의상 컬렉션

2
00:00:11,000 --> 00:00:16,000
아기 옷과 어린이 옷
SRT
# A stream inside the clip: Matroska under the AVI's name, tagged English beside a Korean one.
"$MAKE_CLIPS" "$dir" --fps 60 --size 640x480 --only woman_eng.avi >/dev/null
rm -f "$dir/woman_eng.vtt"
printf '1\n00:00:00,500 --> 00:00:07,000\nWords from the stream\n' >"$E2E_TMP/eng.srt"
printf '1\n00:00:00,500 --> 00:00:07,000\n한국어 자막\n' >"$E2E_TMP/kor.srt"
ffmpeg -v error -i "$dir/woman_eng.avi" -i "$E2E_TMP/kor.srt" -i "$E2E_TMP/eng.srt" \
    -map 0 -map 1 -map 2 -c:v copy -c:a copy -c:s srt \
    -metadata:s:s:0 language=kor -metadata:s:s:1 language=eng -f matroska "$E2E_TMP/woman.mkv"
mv "$E2E_TMP/woman.mkv" "$dir/woman_eng.avi"
# A damaged caption file beside a clip that plays all the same.
printf '\x00\x01 not WebVTT at all \xff' >"$dir/man_eng.vtt"

# Layout units to screen pixels.
px() { echo $(($1 * ratio)); }
# The panel's area beneath the picture (a 640x480 picture in the 700x628 panel leaves 74
# layout units there), cropped from a new screenshot into $E2E_TMP/captions.png.
caption_area() {
    layout
    shot
    crop "$E2E_TMP/shot.png" "$(px $((CLIENT_X + ANCHOR_X + 1)))" "$(px $((CLIENT_Y + ANCHOR_Y + 554)))" \
        "$(px 698)" "$(px 72)" "$E2E_TMP/captions.png"
}
# read_captions LANG: what OCR reads there, dark on light as it reads best.
read_captions() {
    caption_area
    convert "$E2E_TMP/captions.png" -colorspace Gray -negate "$E2E_TMP/ocr.png"
    tesseract "$E2E_TMP/ocr.png" - -l "$1" --psm 6 2>/dev/null | tr -s ' \n' ' '
}
shows() { # shows LANG WORD
    said=$(read_captions "$1")
    grep -qF "$2" <<<"$said"
}
# Nothing but the panel's plain face beneath the picture.
blank() {
    caption_area
    [ "$(convert "$E2E_TMP/captions.png" -format '%k' info:)" -le 3 ]
}
expect_words() { # expect_words LANG WORD SECONDS
    poll "$3" shows "$1" "$2" || fail "'$2' was not read beneath the picture (read: '$said')"
    echo "read at $((SECONDS - started)) s: $said"
}
expect_gone() {
    poll "$1" blank || fail "the captions stayed beneath the picture"
    echo "gone at $((SECONDS - started)) s"
}

if [ "$ratio" != 1 ]; then
    QT_SCALE_FACTOR=$ratio start_app "$dir/vestora"
    wait_window "Vestora 05 Vol. 1 "
    CLIENT_X=0 CLIENT_Y=0 OUTER_W=1280 OUTER_H=1024 # the layout's own units
    layout
    sleep_until_up() { shot && [ "$(convert "$E2E_TMP/shot.png" -format '%k' info:)" -gt 50 ]; }
    poll 30 sleep_until_up || fail "nothing on the screen"
    xdotool mousemove --sync "$(px $((ANCHOR_X + 493 + 73)))" "$(px $((ANCHOR_Y + 448 + 14)))" click 1
    started=$SECONDS
    expect_words eng Welcome 8
    # Twice as tall as at scale 1, drawn at the screen's pixels: the white ink's rows.
    rows=$(convert "$E2E_TMP/captions.png" -fill black +opaque white -trim -format '%h' info:)
    [ "$rows" -ge $((2 * 24)) ] || fail "the letters are $rows pixels high at scale $ratio"
    echo "letters' ink $rows pixels high at scale $ratio"
    expect_gone 6
    expect_words eng Garments 8
    xdotool key c
    expect_gone 3
    kill_own "$APP_PID"
    echo "PASS"
    exit 0
fi

open_at_start "$dir"
started=$SECONDS

# The side pane's clip (the Korean introduction) shows its captions over its picture's foot;
# its bar's captions button hides them, and shows them again. The pane stays where the form
# puts it, (992, 208); its picture's foot is read inside the display's bevel, above the bar,
# for the caption box's dark pixels (the page's own drawing has next to none).
pane_dark() {
    shot
    crop "$E2E_TMP/shot.png" $((CLIENT_X + 992 + 4)) $((CLIENT_Y + 208 + 120)) 231 50 "$E2E_TMP/pane.png"
    convert "$E2E_TMP/pane.png" -colorspace Gray -threshold 25% -negate -format '%[fx:int(mean*w*h)]' info:
}
pane_shows() { [ "$(pane_dark)" -gt 300 ]; }
pane_clear() { [ "$(pane_dark)" -lt 50 ]; }
# The pointer leaves first: xdotool's --sync waits for a move, and one to where it already
# is never comes.
captions_button() {
    xdotool mousemove 0 0
    click_at $((992 + 112)) $((208 + 177 + 13))
}
poll 15 pane_shows || fail "no captions in the side pane"
captions_button
poll 3 pane_clear || fail "the pane's captions button did not hide them"
captions_button
poll 10 pane_shows || fail "the pane's captions button did not show them again"
echo "the side pane's captions come and go with its button"

click "$SPOT_ENGLISH"
started=$SECONDS
expect_screen playback 5
expect_words eng Welcome 6
expect_gone 4
expect_words eng Garments 6
xdotool key c
# A key brings up the focus ring, as for any visitor using keys.
SCREEN_TOLERANCE=$RING_TOLERANCE
expect_gone 2
xdotool key c
expect_words eng Garments 3
expect_screen english 30

click "$SPOT_BACK"
expect_screen start 5
click "$SPOT_KOREAN"
started=$SECONDS
expect_screen playback 5
expect_words kor 의상 6
expect_gone 9
expect_words kor 아기 4
expect_screen korean 30
click "$SPOT_BACK"
expect_screen start 5

click "$SPOT_ENGLISH"
expect_screen playback 5
expect_screen english 30
click "$SPOT_WOMAN_ENG"
started=$SECONDS
expect_screen playback 5
expect_words eng stream 6
expect_screen english 30

click "$SPOT_MAN_ENG"
expect_screen playback 5
expect_screen english 20 # the clip played to its end
lines=$(grep -c "Captions $dir/man_eng.vtt cannot be used" "$E2E_TMP/app.log" || true)
[ "$lines" -eq 1 ] || fail "the damaged caption file was said $lines times: $(cat "$E2E_TMP/app.log")"
grep "Captions $dir/man_eng.vtt" "$E2E_TMP/app.log"

click "$SPOT_CLOSE"
wait_exit 5
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"
echo "PASS"
