#!/usr/bin/env bash
# Under cage, the Wayland kiosk compositor, headless, with a 1280x720 output: the program
# runs natively on Wayland (Qt's Wayland platform, not XWayland), its window fills the output
# with no frame, so the layout is the rule's for 1280x720 (the start picture at (310, 90)),
# and the side pane plays: its picture moves and its time follows the picture. Then the same
# through XWayland, as on a machine without Qt's Wayland platform.
# Usage: cage.sh VESTORA MAKE_CLIPS SOURCE_DIR [sway [VIRTUAL_POINTER]]
# cage's output is turned upside down (`cage -r -r`, a screen mounted that way), which grim
# turns back. On an output that is not turned, cage 0.1.4's headless backend hands the
# window's own buffer to the output whenever the window covers it exactly, and then its
# screenshots show only the parts of the window that changed since, on black; a turned
# output cannot take the window's buffer as it is, so cage composes every frame, as it does
# on a real screen (whose outputs cannot take a client's shared-memory buffer either).
# With "sway", the same checks run under sway (also wlroots, headless, no border, a 1280x720
# output, not turned) instead, and with VIRTUAL_POINTER too (sway offers the protocol it
# speaks, cage 0.1.4 does not), a visit follows, driven by clicks at the painted labels,
# each screen checked by screenshot.
source "$(dirname "$0")/lib.sh"
exe="$1"
make_clips="$2"
ASSETS="$3/assets"
compositor="${4:-cage}"
pointer="${5:-}"

for tool in "$compositor" grim Xwayland; do
    if ! command -v "$tool" >/dev/null; then
        [ -n "${CI:-}" ] && fail "$tool is not installed"
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

wayland_setup
dir="$WL_DIR/install"
mkdir -p "$dir"
cp "$exe" "$dir/vestora"
if [ -n "$pointer" ]; then
    # Short clips, so that each end mark comes in seconds; the pane's is remade below.
    "$make_clips" "$dir" --fps 60 --size 160x120 >/dev/null || fail "make-clips failed"
    # The English introduction lasts long enough to press Back in the middle of it.
    "$make_clips" "$dir" --fps 5 --size 160x120 --only main_eng.avi >/dev/null ||
        fail "make-clips failed"
    cp "$pointer" "$dir/virtual-pointer"
fi
"$make_clips" "$dir" --fps 30 --only main.avi >/dev/null || fail "make-clips failed"
chmod -R a+rX "$dir"

# Clicks go through the virtual pointer, started for each compositor run as a coprocess.
click_at() {
    local answer
    echo "$1 $2" >&"${POINTER[1]}"
    read -r -t 10 answer <&"${POINTER[0]}" && [ "$answer" = ok ] ||
        fail "the virtual pointer did not click at ($1, $2)"
}

# A visit by clicks, as visit.sh makes under X11.
visit_by_clicks() {
    coproc POINTER { as_wayland_user "$dir/virtual-pointer" 1280 720 2>"$E2E_TMP/pointer.log"; }
    click "$SPOT_KOREAN"
    expect_screen playback 10
    expect_screen korean 60
    click "$SPOT_WOMAN"
    expect_screen playback 10
    expect_screen korean 30
    click "$SPOT_BABY"
    expect_screen playback 10
    click "$SPOT_BACK"
    expect_screen korean 10
    click "$SPOT_BACK"
    expect_screen start 10
    click "$SPOT_ENGLISH"
    expect_screen playback 10
    click "$SPOT_BACK"
    expect_screen english 10
    click "$SPOT_CLOSE"
    gone() { ! kill -0 "$APP_PID" 2>/dev/null; }
    # A sanitized build checks for leaks on the way out.
    poll $((10 + ${E2E_EXIT_GRACE:-0})) gone || fail "Close did not end the program"
    no_sanitizer_report "$E2E_TMP/cage.log"
    # The restart loop it runs in ends with it: Close is not a failure. Once the loop is
    # gone, nothing is left to start the program again.
    poll 10 none_left || fail "the restart loop went on after Close"
    ! pgrep -f "^$dir/vestora\$" >/dev/null || fail "the program was started again after Close"
    exec {POINTER[1]}>&-
    wait "$POINTER_PID" 2>/dev/null || true
    echo "a visit by clicks went through"
}

# Screens are read from the compositor's output: the window's client area is the output.
shot() { wayland_shot; }
CLIENT_X=0 CLIENT_Y=0 OUTER_W=1280 OUTER_H=720

readonly PANE_X=992 PANE_Y=208 PANE_W=239 PANE_H=203 BAR_H=26
# pane_part X Y W H OUT: a crop of the last screenshot, X and Y from the pane's corner.
pane_part() {
    crop "$E2E_TMP/shot.png" $((PANE_X + $1)) $((PANE_Y + $2)) "$3" "$4" "$5"
}
# The time at the bar's right end: its text changes as the clip's seconds go by.
time_part() { pane_part $((PANE_W - 72)) $((PANE_H - BAR_H + 2)) 70 $((BAR_H - 4)) "$1"; }

# The README's recipe for a kiosk that restarts the program after a failure, not after Close,
# and not once cage, whose child it is, has gone.
restart_loop=(sh -c 'until "$0"; do kill -0 "$PPID" 2>/dev/null || exit; sleep 2; done'
    "$dir/vestora")
# The loop and the program, by their command lines: the loop is the compositor's child, and
# once the compositor is gone the program fails and the loop would start it again for ever.
loop_and_program="$dir/vestora"
E2E_PATTERNS+=("$loop_and_program")
none_left() { ! pgrep -f "$loop_and_program" >/dev/null; }

# A failure: the program killed outright. The loop starts it again, at the start screen.
killed_and_restarted() {
    local killed=$APP_PID
    kill_own -KILL "$killed"
    another() {
        local now
        now=$(pgrep -f "^$dir/vestora\$" || true)
        [ -n "$now" ] && [ "$now" != "$killed" ]
    }
    poll 30 another || fail "the program was not started again after it was killed"
    wait_process_with_library "$dir/vestora" "$1" 60
    expect_screen start 60
    echo "killed, it was started again"
}

# run_under_cage PLATFORM_LIBRARY: starts cage with the program, checks it, ends cage.
run_under_cage() {
    WL_SOCKET=""
    rm -rf "$WL_RUNTIME"/wayland-* "$WL_RUNTIME"/sway-ipc.*
    if [ "$compositor" = sway ]; then
        printf '%s\n' 'output HEADLESS-1 resolution 1280x720 position 0 0' \
            'default_border none' "exec ${restart_loop[*]@Q}" >"$WL_DIR/sway.conf"
        chmod a+r "$WL_DIR/sway.conf"
        as_wayland_user exec sway -c "$WL_DIR/sway.conf" >"$E2E_TMP/cage.log" 2>&1 &
    else
        as_wayland_user exec cage -r -r -- "${restart_loop[@]}" >"$E2E_TMP/cage.log" 2>&1 &
    fi
    local cage_pid=$!
    E2E_PIDS+=($cage_pid)
    wait_wayland_socket 30
    wait_process_with_library "$dir/vestora" "$1" 60
    echo "the program runs with $1"

    centred 650 504
    [ "$PIC_X" -eq 310 ] && [ "$PIC_Y" -eq 90 ] || fail "the layout rule moved: ($PIC_X, $PIC_Y)"
    expect_screen start 60

    # The pane's picture moves: a later screenshot differs from the first in its display.
    first_shot() {
        shot || return 1
        pane_part 0 0 "$PANE_W" $((PANE_H - BAR_H)) "$E2E_TMP/first.png"
        time_part "$E2E_TMP/time-first.png"
    }
    poll 10 first_shot || fail "no screenshot of the pane"
    picture_moves() {
        shot || return 1
        pane_part 0 0 "$PANE_W" $((PANE_H - BAR_H)) "$E2E_TMP/second.png"
        [ "$(pixel_difference "$E2E_TMP/first.png" "$E2E_TMP/second.png")" -ge 200 ]
    }
    poll 30 picture_moves || fail "the pane's picture does not move"
    # Its time follows: within a few seconds of playing, the seconds shown change.
    time_moves() {
        shot || return 1
        time_part "$E2E_TMP/time-now.png"
        [ "$(pixel_difference "$E2E_TMP/time-first.png" "$E2E_TMP/time-now.png")" -ge 5 ]
    }
    poll 5 time_moves || fail "the pane's time stands still while its picture moves"
    echo "the pane plays and its time follows"
    [ "$compositor" = sway ] || killed_and_restarted "$1"
    [ -z "$pointer" ] || visit_by_clicks

    if [ "$compositor" = cage ]; then
        # cage gone at once, as in a crash: the loop ends too, instead of starting for ever
        # a program that has no display left.
        kill_own -KILL "$cage_pid"
        wait "$cage_pid" 2>/dev/null || true
        poll 20 none_left || fail "the restart loop outlived cage"
        echo "with cage gone, the loop ended"
    fi
    end_patterns
    no_sanitizer_report "$E2E_TMP/cage.log"
    # Under cage it was killed and reaped above: its number may be another process's now.
    kill_own "$cage_pid"
    wait "$cage_pid" 2>/dev/null || true
}

run_under_cage libqwayland-generic
# Without Qt's Wayland platform the program goes through XWayland; said here by choosing X11.
WL_EXTRA_ENV=(QT_QPA_PLATFORM=xcb)
run_under_cage libqxcb
echo "PASS"
