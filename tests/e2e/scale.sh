#!/usr/bin/env bash
# Every scale, on X11 and on Wayland: at each device pixel ratio of a table (X11 through
# QT_SCALE_FACTOR on a bare screen of 1280x1024 layout units, sway through its output's
# scale on 1280x720), the clips' pictures are where they belong in screenshots: the
# panel's clip at its natural size times the ratio, centred in the panel, and the side
# pane's scaled to fill its display the same way; the panel's picture moves, and hides with
# its screen. A click at a painted label plays its clip at every ratio, its end mark brings
# the selection back by itself, and Back leaves a clip. At 2, both pictures are made for the
# screen's pixels.
# On sway, pictures go to a subsurface of the window (its requests are read from the
# program's Wayland log); VESTORA_VIDEO_THROUGH_QT, the seam that forces Qt's own drawing,
# shows every picture the same way with no subsurface. A window moved from a screen at 1 to
# one at 2 while the pane plays takes its pictures to the new scale. On a 3840x2160 screen
# at 2, where the side pane lies over the panel's picture, the pane stays on top and the
# panel's picture goes around it straight to the display server.
# Usage: scale.sh VESTORA MAKE_CLIPS SOURCE_DIR x11|sway [VIRTUAL_POINTER]
source "$(dirname "$0")/lib.sh"
exe="$1"
make_clips="$2"
server="$4"
pointer="${5:-}"

tools=(Xvfb)
[ "$server" = sway ] && tools=(sway grim)
for tool in "${tools[@]}"; do
    if ! command -v "$tool" >/dev/null; then
        [ -n "${CI:-}" ] && fail "$tool is not installed"
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

if [ "$server" = sway ]; then
    # Screens are read from the compositor's output (SHOT_OUTPUT's alone when it is set).
    shot() { wayland_shot "${SHOT_OUTPUT:-}"; }
    wayland_setup
    dir="$WL_DIR/install"
    mkdir -p "$dir"
    cp "$exe" "$dir/vestora"
    cp "$pointer" "$dir/virtual-pointer"
else
    dir=$(install_dir "$exe")
fi
# The panel's clips at 160x120; the English introduction lasts 10 s at 15 frames a second,
# time for a few screenshots before its end mark. The pane's introduction at 640x480,
# larger than the pane, so it is scaled down to fill it.
"$make_clips" "$dir" --fps 15 --size 160x120 >/dev/null || fail "make-clips failed"
"$make_clips" "$dir" --fps 15 --size 640x480 --only main.avi >/dev/null || fail "make-clips failed"
chmod -R a+rX "$dir"
readonly CLIP_W=160 CLIP_H=120 PANE_CLIP_W=640 PANE_CLIP_H=480

# Layout units to screen pixels at the ratio $RATIO, rounded to the nearest.
px() { awk -v v="$1" -v r="$RATIO" 'BEGIN { printf "%d", v * r + 0.5 }'; }

# picture_rect X Y W H (screen pixels): the rectangle, "W H X Y" with X and Y on the
# screen, of what differs from the colour at the area's corner, in the last screenshot.
picture_rect() {
    local face
    crop "$E2E_TMP/shot.png" "$1" "$2" "$3" "$4" "$E2E_TMP/area.png"
    face=$(convert "$E2E_TMP/area.png" -format '%[pixel:p{0,0}]' info:)
    convert "$E2E_TMP/area.png" -bordercolor "$face" -border 1 -fuzz 1% -trim \
        -format '%w %h %X %Y' info: | awk -v x="$1" -v y="$2" '{print $1, $2, x + $3 - 1, y + $4 - 1}'
}

# near A B: within a pixel (a ratio such as 1.25 puts edges between pixels).
near() { [ "$1" -ge $(($2 - 1)) ] && [ "$1" -le $(($2 + 1)) ]; }

# shows_picture LEFT TOP W H NATURAL_W NATURAL_H: the display whose face is at (LEFT, TOP)
# W x H layout units (inside its bevel) shows a picture of that natural size drawn at
# its size in layout units, centred, times the ratio. Sets SEEN.
shows_picture() {
    local left=$1 top=$2 w=$3 h=$4 dw=$5 dh=$6
    # Scaled down with the aspect kept when it does not fit (Layout.cpp's rule).
    read -r dw dh < <(awk -v nw="$dw" -v nh="$dh" -v w="$w" -v h="$h" 'BEGIN {
        s = (nw <= w && nh <= h) ? 1 : ((w / nw < h / nh) ? w / nw : h / nh)
        printf "%d %d\n", nw * s + 0.5, nh * s + 0.5 }')
    local ex=$((left + (w - dw) / 2)) ey=$((top + (h - dh) / 2))
    shows_part "$left" "$top" "$w" "$h" "$ex" "$ey" $((ex + dw)) $((ey + dh))
}

# shows_part LEFT TOP W H X0 Y0 X1 Y1: in the area at (LEFT, TOP) W x H layout units, a
# picture whose corners are (X0, Y0) and (X1, Y1) shows, that part of it inside the area.
# Sets SEEN.
shows_part() {
    local left=$1 top=$2 w=$3 h=$4
    # The area less a pixel at its edges, where a bevel drawn at a ratio such as 1.25 may
    # reach; what is expected is the picture's part inside that.
    local ax ay aw ah
    ax=$(($(px "$left") + 1)) ay=$(($(px "$top") + 1))
    aw=$(($(px $((left + w))) - 1 - ax)) ah=$(($(px $((top + h))) - 1 - ay))
    local expected
    expected=$(awk -v x0="$(px "$5")" -v y0="$(px "$6")" -v x1="$(px "$7")" \
        -v y1="$(px "$8")" -v ax="$ax" -v ay="$ay" -v aw="$aw" -v ah="$ah" 'BEGIN {
        if (x0 < ax) x0 = ax; if (y0 < ay) y0 = ay
        if (x1 > ax + aw) x1 = ax + aw; if (y1 > ay + ah) y1 = ay + ah
        print x1 - x0, y1 - y0, x0, y0 }')
    SEEN=$(picture_rect "$ax" "$ay" "$aw" "$ah")
    local sw sh sx sy ew eh ex0 ey0
    read -r sw sh sx sy <<<"$SEEN"
    read -r ew eh ex0 ey0 <<<"$expected"
    SEEN="$SEEN (expected $expected)"
    near "$sw" "$ew" && near "$sh" "$eh" && near "$sx" "$ex0" && near "$sy" "$ey0"
}

# drawn_per_pixel: at a ratio of 2, the picture SEEN found in the last screenshot was made
# for the screen's pixels, not made for layout units and doubled by the compositor: more
# than one pixel in a hundred differs from a copy of it doubled from its even pixels (a
# doubled picture differs in none; one made at 2 in some 5 to 10 in a hundred).
drawn_per_pixel() {
    local w h x y differ
    read -r w h x y _ <<<"$SEEN"
    # Whole blocks of two by two from the screen's even pixels, inside the picture's edges.
    x=$(((x + 1) / 2 * 2)) y=$(((y + 1) / 2 * 2)) w=$(((w - 2) / 2 * 2)) h=$(((h - 2) / 2 * 2))
    crop "$E2E_TMP/shot.png" "$x" "$y" "$w" "$h" "$E2E_TMP/picture.png"
    convert "$E2E_TMP/picture.png" -sample 50% -sample 200% "PNG24:$E2E_TMP/doubled.png"
    differ=$(pixel_difference "$E2E_TMP/picture.png" "$E2E_TMP/doubled.png")
    SEEN="$SEEN, $differ of its $((w * h)) pixels apart from doubled ones"
    [ "$differ" -gt $((w * h / 100)) ]
}

# The panel (a centred 700x628 at the layout's anchor) and the side pane (239x203 at
# (992, 208), a 26-unit bar under its display), in layout units.
readonly PANE_X=992 PANE_Y=208 PANE_W=239 PANE_H=203 BAR_H=26
panel_shows_clip() {
    shot || return 1
    layout
    shows_picture $((ANCHOR_X + 1)) $((ANCHOR_Y + 1)) 698 626 "$CLIP_W" "$CLIP_H"
}
pane_shows_clip() {
    shot || return 1
    shows_picture $((PANE_X + 1)) $((PANE_Y + 1)) $((PANE_W - 2)) $((PANE_H - BAR_H - 2)) \
        "$PANE_CLIP_W" "$PANE_CLIP_H"
}
# The panel is up: its top edge, a bevel line over a plain face, takes a few colours only.
panel_up() {
    shot || return 1
    layout
    crop "$E2E_TMP/shot.png" "$(px "$ANCHOR_X")" "$(px "$ANCHOR_Y")" "$(px 700)" "$(px 12)" \
        "$E2E_TMP/panel-top.png"
    [ "$(convert "$E2E_TMP/panel-top.png" -format '%k' info:)" -le 4 ]
}
panel_gone() { ! panel_up; }

# click_spot in layout units, clicked at the ratio's pixels on X11 and in layout units
# through the virtual pointer on sway (the output's layout is in those).
click_at() {
    if [ "$server" = sway ]; then
        local answer
        echo "$1 $2" >&"${POINTER[1]}"
        read -r -t 10 answer <&"${POINTER[0]}" && [ "$answer" = ok ] ||
            fail "the virtual pointer did not click at ($1, $2)"
    else
        xdotool mousemove --sync "$(px "$1")" "$(px "$2")" click 1
    fi
}

# per_pixel_at_two WHOSE: at a ratio of 2, the picture SEEN is made for the screen's pixels.
per_pixel_at_two() {
    [ "$RATIO" = 2 ] || return 0
    drawn_per_pixel || fail "$1 picture at 2 is one made for layout units: $SEEN"
}

# check_visit: the checks at one ratio, the program up and its window over the screen.
check_visit() {
    poll 30 pane_shows_clip || fail "the pane's picture is not where it belongs at $RATIO: $SEEN"
    per_pixel_at_two "the pane's"
    echo "the pane's picture at $SEEN"
    # Start screen (no panel), then the English introduction in the panel.
    poll 10 panel_gone || fail "the panel shows on the start screen"
    click "$SPOT_ENGLISH"
    poll 10 panel_shows_clip || fail "the panel's clip is not where it belongs at $RATIO: $SEEN"
    per_pixel_at_two "the panel's"
    echo "the panel's picture at $SEEN"
    local w h x y
    read -r w h x y _ <<<"$SEEN"
    crop "$E2E_TMP/shot.png" "$x" "$y" "$w" "$h" "$E2E_TMP/clip-first.png"
    clip_moves() {
        shot || return 1
        crop "$E2E_TMP/shot.png" "$x" "$y" "$w" "$h" "$E2E_TMP/clip-now.png"
        [ "$(pixel_difference "$E2E_TMP/clip-first.png" "$E2E_TMP/clip-now.png")" -ge 20 ]
    }
    poll 10 clip_moves || fail "the panel's picture does not move"
    echo "the panel's picture moves"
    # Its end mark brings the selection back: the panel goes, with its picture.
    poll 40 panel_gone || fail "the introduction's end mark did not leave the panel at $RATIO"
    echo "the end mark left the clip"
    # A painted label plays its clip; Back leaves it, the panel hidden with its picture.
    click "$SPOT_MAN_ENG"
    poll 10 panel_shows_clip || fail "a click at the label did not play its clip at $RATIO"
    click "$SPOT_BACK"
    poll 10 panel_gone || fail "Back did not leave the clip at $RATIO"
    echo "a label's clip played, Back left it"
    click "$SPOT_CLOSE"
}

run_x11() {
    RATIO=$1
    local w h
    w=$(px 1280) h=$(px 1024)
    start_bare_display "${w}x$h"
    local xvfb=$XVFB_PID tracer=${DISPLAY_PIDS[-1]}
    QT_SCALE_FACTOR=$RATIO start_app "$dir/vestora"
    wait_window "Vestora 05 Vol. 1 "
    covers_screen() {
        read_geometry
        [ "$CLIENT_X" -eq 0 ] && [ "$CLIENT_Y" -eq 0 ] && [ "$OUTER_W" -eq "$w" ] &&
            [ "$OUTER_H" -eq "$h" ]
    }
    poll 10 covers_screen || fail "the window does not cover the ${w}x$h screen"
    # The layout's own units.
    CLIENT_X=0 CLIENT_Y=0 OUTER_W=1280 OUTER_H=1024
    check_visit
    wait_exit 10
    [ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"
    kill_own "$xvfb"
    wait "$tracer" 2>/dev/null || true
    echo "X11 at $RATIO: PASS"
}

# start_sway ENV OUTPUT_LINE...: a fresh sway with those outputs that starts the program
# (with ENV, a list of NAME=VALUE or none) and logs its standard error to app.log; waits for
# the program on Wayland. Sets SWAY_PID and APP_PID.
start_sway() {
    local env=$1
    shift
    WL_SOCKET=""
    rm -rf "$WL_RUNTIME"/wayland-* "$WL_RUNTIME"/sway-ipc.* "$WL_DIR/app.log"
    printf '%s\n' "$@" 'default_border none' \
        "exec ${env:+env $env }$dir/vestora 2>$WL_DIR/app.log" >"$WL_DIR/sway.conf"
    chmod a+r "$WL_DIR/sway.conf"
    chmod a+w "$WL_DIR"
    as_wayland_user exec sway -c "$WL_DIR/sway.conf" >"$E2E_TMP/sway.log" 2>&1 &
    SWAY_PID=$!
    E2E_PIDS+=($SWAY_PID)
    wait_wayland_socket 30
    wait_process_with_library "$dir/vestora" libqwayland 60
}

run_sway() {
    RATIO=$1
    local mode=${2:-}
    local env=(WAYLAND_DEBUG=client)
    [ "$mode" = fallback ] && env+=(VESTORA_VIDEO_THROUGH_QT=1)
    start_sway "${env[*]}" "output HEADLESS-1 resolution $(px 1280)x$(px 720) position 0 0 scale $RATIO"
    local sway_pid=$SWAY_PID
    coproc POINTER { as_wayland_user "$dir/virtual-pointer" 1280 720 2>"$E2E_TMP/pointer.log"; }
    CLIENT_X=0 CLIENT_Y=0 OUTER_W=1280 OUTER_H=720
    check_visit
    gone() { ! kill -0 "$APP_PID" 2>/dev/null; }
    # A sanitized build checks for leaks on the way out.
    poll $((10 + ${E2E_EXIT_GRACE:-0})) gone || fail "Close did not end the program"
    no_sanitizer_report "$WL_DIR/app.log"
    exec {POINTER[1]}>&-
    wait "$POINTER_PID" 2>/dev/null || true
    local subsurfaces
    subsurfaces=$(grep -c 'get_subsurface' "$WL_DIR/app.log" || true)
    if [ "$mode" = fallback ]; then
        [ "$subsurfaces" -eq 0 ] || fail "the forced fallback still made subsurfaces"
    else
        [ "$subsurfaces" -ge 2 ] || fail "no subsurfaces for the panel and the pane"
        # Pictures went to them: each is let run on its own once its first picture comes.
        [ "$(grep -c 'set_desync' "$WL_DIR/app.log" || true)" -ge 2 ] ||
            fail "no picture went to a subsurface"
        echo "subsurfaces: $subsurfaces"
    fi
    kill_own "$sway_pid"
    wait "$sway_pid" 2>/dev/null || true
    echo "sway at $RATIO ${mode:-(subsurface)}: PASS"
}

# run_sway_move: two screens side by side, at 1 and at 2, the program started on the first;
# moved to the second while the pane plays, its picture comes up at its size times 2 there,
# and nothing of it is left on the first.
run_sway_move() {
    WL_EXTRA_ENV=(WLR_HEADLESS_OUTPUTS=2)
    start_sway "" "output HEADLESS-1 resolution 1280x720 position 0 0 scale 1" \
        "output HEADLESS-2 resolution 2560x1440 position 1280 0 scale 2"
    WL_EXTRA_ENV=()
    local sway_pid=$SWAY_PID
    CLIENT_X=0 CLIENT_Y=0 OUTER_W=1280 OUTER_H=720
    RATIO=1 SHOT_OUTPUT=HEADLESS-1
    poll 30 pane_shows_clip || fail "the pane's picture is not where it belongs at 1: $SEEN"
    echo "the pane's picture on the first screen at $SEEN"
    local ipc
    ipc=$(find "$WL_RUNTIME" -maxdepth 1 -name 'sway-ipc.*' | head -n1)
    as_wayland_user swaymsg -s "$ipc" move container to output HEADLESS-2 >/dev/null ||
        fail "sway did not move the window"
    RATIO=2 SHOT_OUTPUT=HEADLESS-2
    # The pictures already made for the first screen show, doubled, until the queue has
    # passed them on; each picture after them is made for the new screen's pixels.
    sharp_there() { pane_shows_clip && drawn_per_pixel; }
    poll 30 sharp_there || fail "the pane's picture is not made for the second screen: $SEEN"
    echo "the pane's picture on the second screen at $SEEN"
    # The first screen is left bare: no picture stays where the window was.
    SHOT_OUTPUT=HEADLESS-1
    bare() {
        shot || return 1
        [ "$(convert "$E2E_TMP/shot.png" -format '%k' info:)" -le 2 ]
    }
    poll 10 bare || fail "the first screen still shows something after the move"
    SHOT_OUTPUT=""
    # Closed as its window (the program is sway's child, not the test's): the next run must
    # not find it still there.
    as_wayland_user swaymsg -s "$ipc" "[pid=$APP_PID] kill" >/dev/null ||
        fail "sway did not close the window"
    gone() { ! kill -0 "$APP_PID" 2>/dev/null; }
    poll $((20 + ${E2E_EXIT_GRACE:-0})) gone || fail "closing its window did not end the program"
    no_sanitizer_report "$WL_DIR/app.log"
    kill_own "$sway_pid"
    wait "$sway_pid" 2>/dev/null || true
    echo "sway, moved from 1 to 2: PASS"
}

# run_pane_over_panel: on a 3840x2160 screen at 2 (1920x1080 layout units) the side pane,
# fixed where the form puts it, lies over the top right of the centred panel's 640x480
# picture. The pane stays on top, its picture and its bar as before the panel came; the
# panel's picture shows around it where it belongs, made for the screen's pixels, and moves;
# and it goes straight to the display server (vestora.video's log) from its first pictures
# to the last, not through Qt.
run_pane_over_panel() {
    RATIO=2
    local big log rules=QT_LOGGING_RULES=vestora.video.debug=true
    if [ "$server" = sway ]; then
        big="$WL_DIR/large"
        mkdir -p "$big"
        cp "$dir/vestora" "$dir/virtual-pointer" "$big/"
    else
        big="$E2E_TMP/large"
        mkdir -p "$big"
        cp "$dir/vestora" "$big/"
    fi
    local clip
    for clip in main.avi main_eng.avi; do
        "$make_clips" "$big" --fps 15 --size 640x480 --only "$clip" >/dev/null ||
            fail "make-clips failed"
    done
    chmod -R a+rX "$big"
    local server_pid tracer=()
    if [ "$server" = sway ]; then
        dir=$big start_sway "$rules" "output HEADLESS-1 resolution 3840x2160 position 0 0 scale 2"
        server_pid=$SWAY_PID
        log="$WL_DIR/app.log"
        coproc POINTER { as_wayland_user "$big/virtual-pointer" 1920 1080 2>"$E2E_TMP/pointer.log"; }
    else
        start_bare_display 3840x2160
        server_pid=$XVFB_PID tracer=("${DISPLAY_PIDS[-1]}")
        env "$rules" QT_SCALE_FACTOR=2 "$big/vestora" >"$E2E_TMP/app.log" 2>&1 &
        APP_PID=$!
        E2E_PIDS+=($APP_PID)
        log="$E2E_TMP/app.log"
        wait_window "Vestora 05 Vol. 1 "
    fi
    CLIENT_X=0 CLIENT_Y=0 OUTER_W=1920 OUTER_H=1080
    layout
    # The pane's picture in layout units, and the panel's (centred in its face).
    local x0=$((ANCHOR_X + 1 + (698 - 640) / 2)) y0=$((ANCHOR_Y + 1 + (626 - 480) / 2))
    local pane_right=$((PANE_X + PANE_W)) pane_bottom=$((PANE_Y + PANE_H))
    [ "$x0" -lt "$PANE_X" ] && [ $((x0 + 640)) -gt "$pane_right" ] && [ "$y0" -lt "$pane_bottom" ] ||
        fail "the pane does not lie over the panel's picture here: the layout changed"
    poll 30 pane_shows_clip || fail "the pane's picture is not where it belongs: $SEEN"
    # The pane's buttons at the left of its bar, as they are before the panel comes.
    local bar_x bar_y bar_w bar_h
    bar_x=$(px $((PANE_X + 2))) bar_y=$(px $((pane_bottom - BAR_H + 2)))
    bar_w=$(px 60) bar_h=$(px $((BAR_H - 4)))
    crop "$E2E_TMP/shot.png" "$bar_x" "$bar_y" "$bar_w" "$bar_h" "$E2E_TMP/bar-alone.png"
    click "$SPOT_ENGLISH"
    # Left of the pane, and below it across the panel, the panel's picture as it belongs.
    around_pane() {
        shot || return 1
        shows_part $((ANCHOR_X + 1)) $((ANCHOR_Y + 1)) $((PANE_X - ANCHOR_X - 1)) 626 \
            "$x0" "$y0" "$PANE_X" $((y0 + 480)) || return 1
        shows_part $((ANCHOR_X + 1)) "$pane_bottom" 698 $((ANCHOR_Y + 627 - pane_bottom)) \
            "$x0" "$y0" $((x0 + 640)) $((y0 + 480))
    }
    poll 10 around_pane || fail "the panel's picture is not right around the pane: $SEEN"
    echo "the panel's picture under the pane at $SEEN"
    drawn_per_pixel || fail "the panel's picture around the pane is one made for layout units: $SEEN"
    local w h x y
    read -r w h x y _ <<<"$SEEN"
    crop "$E2E_TMP/shot.png" "$x" "$y" "$w" "$h" "$E2E_TMP/under-first.png"
    on_top() {
        pane_shows_clip || return 1
        crop "$E2E_TMP/shot.png" "$bar_x" "$bar_y" "$bar_w" "$bar_h" "$E2E_TMP/bar-now.png"
        [ "$(pixel_difference "$E2E_TMP/bar-alone.png" "$E2E_TMP/bar-now.png")" -eq 0 ] || return 1
        crop "$E2E_TMP/shot.png" "$x" "$y" "$w" "$h" "$E2E_TMP/under-now.png"
        [ "$(pixel_difference "$E2E_TMP/under-first.png" "$E2E_TMP/under-now.png")" -ge 20 ]
    }
    poll 10 on_top || fail "the pane is not on top of the moving panel picture: $SEEN"
    echo "the pane on top at $SEEN, the panel's picture moving under it"
    # Every change of the way the panel's pictures go, so far: through Qt for the first
    # (a plain picture) and, on Wayland, the one that places the pieces; straight from then
    # on, with the pane over them.
    local ways
    ways=$(grep -o 'ShowPanel: pictures .*' "$log" | uniq | paste -sd'|')
    [ "$ways" = "ShowPanel: pictures through Qt|ShowPanel: pictures straight to the display server" ] ||
        fail "the panel's pictures did not go straight to the display server around the pane: $ways"
    echo "the panel's pictures: $ways"
    click "$SPOT_CLOSE"
    if [ "$server" = sway ]; then
        gone() { ! kill -0 "$APP_PID" 2>/dev/null; }
        poll $((10 + ${E2E_EXIT_GRACE:-0})) gone || fail "Close did not end the program"
        no_sanitizer_report "$log"
        exec {POINTER[1]}>&-
        wait "$POINTER_PID" 2>/dev/null || true
    else
        wait_exit 10
        [ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"
    fi
    kill_own "$server_pid"
    wait "$server_pid" "${tracer[@]}" 2>/dev/null || true
    echo "$server, the pane over the panel at 2: PASS"
}

if [ "$server" = sway ]; then
    run_pane_over_panel
    run_sway_move
    run_sway 1
    # Qt 6.4 takes a whole-number scale from the compositor (2 here) and sway scales the
    # window down to 1.5: the pictures still cover their layout size times 1.5.
    run_sway 1.5
    run_sway 2
    run_sway 1 fallback
else
    run_pane_over_panel
    for ratio in 1 1.25 1.5 2; do run_x11 "$ratio"; done
fi
echo "PASS"
