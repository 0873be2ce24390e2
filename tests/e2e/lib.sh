# Shared steps of the end-to-end tests: a private X display with a window manager, the real
# program started from a temporary install directory, screenshots and clicks like a person's.
# Every wait polls with a deadline.

set -euo pipefail

E2E_TMP="$(mktemp -d /tmp/vestora-e2e.XXXXXX)"
# The program speaks once keys are used. A test that does not listen gives it no speech
# service, and keeps libspeechd from starting the machine's own, which would outlive the test.
export SPEECHD_ADDRESS="unix_socket:$E2E_TMP/no-speech-service" SPEECHD_CMD=/bin/false
E2E_PIDS=()
# Command lines (pkill -f patterns) of processes that are not children of the test, ended
# first: a restart loop a compositor started would otherwise outlive it and start the
# program again and again. Once the compositor is gone they are no longer descendants of
# the test, so kill_own cannot reach them; each pattern names a path inside this test's own
# E2E_TMP, which no other process runs.
E2E_PATTERNS=()

# Ends every process E2E_PATTERNS names, at once.
end_patterns() {
    local pattern
    for pattern in "${E2E_PATTERNS[@]}"; do pkill -KILL -f "$pattern" 2>/dev/null || true; done
}

e2e_cleanup() {
    local pid
    end_patterns
    # The program first, then the display it was on.
    kill_own "${E2E_PIDS[@]}" "${DISPLAY_PIDS[@]}"
    for pid in "${E2E_PIDS[@]}" "${DISPLAY_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ "${E2E_KEEP:-0}" = 1 ]; then echo "kept $E2E_TMP"; else rm -rf "$E2E_TMP"; fi
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$E2E_TMP/app.log" ]; then
        echo "the program said:" >&2
        tail -n 20 "$E2E_TMP/app.log" >&2
    fi
    if [ -n "${APP_PID:-}" ] && ! kill -0 "$APP_PID" 2>/dev/null; then
        set +e
        wait "$APP_PID"
        echo "the program had ended with $?" >&2
    elif [ -n "${APP_PID:-}" ]; then
        # Still running: what it shows and where each of its threads stands.
        echo "the windows on the display:" >&2
        xdotool search --name '.' 2>/dev/null | while read -r id; do
            echo "  $id '$(xdotool getwindowname "$id" 2>/dev/null)'" >&2
        done
        if command -v gdb >/dev/null; then
            timeout 60 gdb -p "$APP_PID" -batch -ex 'thread apply all bt 12' 2>/dev/null |
                grep -E '^(Thread|#)' >&2
        fi
    fi
    # A display that has gone under the program says how, and who signalled it.
    if [ -n "${XVFB_PID:-}" ]; then
        if ! kill -0 "$XVFB_PID" 2>/dev/null ||
            { [ -n "${APP_PID:-}" ] && ! kill -0 "$APP_PID" 2>/dev/null; }; then
            describe_xvfb >&2
        fi
    fi
    [ -f "$E2E_TMP/shot.png" ] && cp "$E2E_TMP/shot.png" "/tmp/vestora-e2e-failure-$$.png" &&
        echo "last screenshot: /tmp/vestora-e2e-failure-$$.png" >&2
    exit 1
}

# poll and start_display [WIDTHxHEIGHT] (Xvfb and openbox, ready; exports DISPLAY), the
# server's signals recorded.
DISPLAY_TMP="$E2E_TMP"
DISPLAY_TRACE_SIGNALS=1
# shellcheck source=display.sh
source "$(dirname "${BASH_SOURCE[0]}")/display.sh"
# Listed, for a failure elsewhere to name this test as a signal's sender (display.sh).
echo "$$ $(date +%T) $0 ${*:4}" >>"$E2E_SHELLS" 2>/dev/null || true

# Lays out an install directory: the executable copied in, plus whatever the test puts there.
install_dir() {
    mkdir -p "$E2E_TMP/install"
    cp "$1" "$E2E_TMP/install/vestora"
    echo "$E2E_TMP/install"
}

# Starts the program; sets APP_PID.
start_app() {
    "$1" >"$E2E_TMP/app.log" 2>&1 &
    APP_PID=$!
    E2E_PIDS+=($APP_PID)
}

# Waits for a visible top-level window whose name is exactly $1; sets WID.
wait_window() {
    local name="$1" ids
    find_window() {
        if [ -n "${APP_PID:-}" ] && ! kill -0 "$APP_PID" 2>/dev/null; then
            fail "the program ended before its window '$name' came up"
        fi
        ids=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null) || return 1
        WID=$(echo "$ids" | head -n1)
        [ -n "$WID" ]
    }
    # A loaded machine (CI runs two of these at once) can take a while to map a window.
    poll "${2:-60}" find_window || fail "no window named '$name'"
}

# The window's client origin on the screen and its outer (frame included) size:
# CLIENT_X CLIENT_Y CLIENT_W CLIENT_H OUTER_W OUTER_H.
read_geometry() {
    local info extents l r t b
    info=$(xwininfo -id "$WID")
    CLIENT_X=$(echo "$info" | awk '/Absolute upper-left X/ {print $4}')
    CLIENT_Y=$(echo "$info" | awk '/Absolute upper-left Y/ {print $4}')
    CLIENT_W=$(echo "$info" | awk '/^  Width:/ {print $2}')
    CLIENT_H=$(echo "$info" | awk '/^  Height:/ {print $2}')
    extents=$(xprop -id "$WID" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
    IFS=, read -r l r t b <<<"${extents:-0,0,0,0}"
    OUTER_W=$((CLIENT_W + l + r))
    OUTER_H=$((CLIENT_H + t + b))
}

# The layout, recomputed independently from the outer size: the anchor's client position
# (ANCHOR_X, ANCHOR_Y) and a centred picture's (centred W H -> PIC_X PIC_Y). Bash's integer
# division truncates toward zero, like the program's.
layout() {
    local bw=$((OUTER_W - 9)) bh=$((OUTER_H - 36))
    ANCHOR_X=$(((bw - 700) / 2))
    ANCHOR_Y=$(((bh - 628) / 2))
}
centred() {
    local bw=$((OUTER_W - 9)) bh=$((OUTER_H - 36))
    PIC_X=$(((bw - $1) / 2))
    PIC_Y=$(((bh - $2) / 2))
}

# Compressed at zlib's fastest level: a screenshot is written for the next few lines to read,
# and ImageMagick's default level took three times as long.
shot() {
    import -window root -depth 8 -quality 10 "$E2E_TMP/shot.png" 2>/dev/null
}

# crop FILE X Y W H OUT
crop() {
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -depth 8 "PNG24:$6"
}

# Number of pixels that differ between two images of one size.
pixel_difference() {
    compare -metric AE "$1" "$2" null: 2>&1 | awk '{print int($1)}'
}

# Does the screen show picture $1 (a file) at client position ($2, $3)? Takes a new
# screenshot unless $4 is "last". SCREEN_TOLERANCE pixels may differ (a focus ring's worth
# where keys are used; none unless told).
screen_shows() {
    local picture="$1" x="$2" y="$3" expected size w h
    expected=$(expected_picture "$picture")
    size=$(identify -format '%w %h' "$expected")
    read -r w h <<<"$size"
    [ "${4:-new}" = last ] || shot
    crop "$E2E_TMP/shot.png" $((CLIENT_X + x)) $((CLIENT_Y + y)) "$w" "$h" "$E2E_TMP/crop.png"
    [ "$(pixel_difference "$E2E_TMP/crop.png" "$expected")" -le "${SCREEN_TOLERANCE:-0}" ]
}

# expected_picture FILE: the name of FILE's first frame as an 8-bit PNG, converted once for
# each version of the file. A wait compares the same few pictures hundreds of times, and
# the conversion cost more than the screenshot: on a two-core machine the waits' own work
# slowed the program they waited for.
expected_picture() {
    local key
    key=$(stat -c '%d:%i:%s:%y' "$1" | md5sum | cut -c1-16)
    [ -f "$E2E_TMP/expected-$key.png" ] ||
        convert "$1[0]" -depth 8 "PNG24:$E2E_TMP/expected-$key.png"
    echo "$E2E_TMP/expected-$key.png"
}

# A left click at a client position, as a person makes it.
click_at() {
    xdotool mousemove --sync $((CLIENT_X + $1)) $((CLIENT_Y + $2)) click 1
}

# Waits for the program to end; sets APP_EXIT. A sanitized build's program checks its heap
# for leaks on the way out, which the time allowed does not count (E2E_EXIT_GRACE seconds).
wait_exit() {
    local deadline=$((SECONDS + ${1:-5} + ${E2E_EXIT_GRACE:-0}))
    while kill -0 "$APP_PID" 2>/dev/null; do
        [ $SECONDS -ge $deadline ] && fail "the program did not end in time"
        sleep 0.05
    done
    set +e
    wait "$APP_PID"
    APP_EXIT=$?
    set -e
}

# no_sanitizer_report FILE: fails when FILE, where a program's standard error went, holds a
# sanitizer's report (a leak found at exit, say). A program a compositor started is not the
# test's child, so its exit code, which the report changes, cannot tell.
no_sanitizer_report() {
    local pattern='(ERROR|SUMMARY): [A-Za-z]+Sanitizer|: runtime error: '
    grep -qE "$pattern" "$1" 2>/dev/null || return 0
    # Each finding with the first frames of its stack, which name whose it is.
    echo "a sanitizer's report in $(basename "$1"):" >&2
    awk -v pattern="$pattern" '
        $0 ~ pattern || /leak of|^SUMMARY/ { print; next }
        /^    #[0-9]+ / { if (substr($1, 2) + 0 <= 12) print }' "$1" | head -n 400 >&2
    fail "the program's sanitizer reported a fault"
}

# Screens, recognised by what the screenshot shows where the layout puts the pictures.
# ASSETS must name the folder of the committed pictures.
# Each check reads the last screenshot.
on_start_screen() {
    centred 650 504
    screen_shows "$ASSETS/start.gif" "$PIC_X" "$PIC_Y" last
}
on_korean_selection() {
    centred 650 491
    screen_shows "$ASSETS/select.gif" "$PIC_X" "$PIC_Y" last
}
on_english_selection() {
    centred 650 491 # the English picture takes the Korean one's corner
    screen_shows "$ASSETS/select_eng.gif" "$PIC_X" "$PIC_Y" last
}
# The playback panel: its top edge is a bevel line over a plain button face, and no
# picture shows.
on_playback_screen() {
    layout
    crop "$E2E_TMP/shot.png" $((CLIENT_X + ANCHOR_X)) $((CLIENT_Y + ANCHOR_Y)) 700 12 \
        "$E2E_TMP/panel-top.png"
    [ "$(convert "$E2E_TMP/panel-top.png" -format '%k' info:)" -le 3 ] || return 1
    ! on_start_screen && ! on_korean_selection && ! on_english_selection
}

# expect_screen NAME SECONDS: waits until the screen is NAME (start, korean, english,
# playback).
expect_screen() {
    local check
    case "$1" in
    start) check=on_start_screen ;;
    korean) check=on_korean_selection ;;
    english) check=on_english_selection ;;
    playback) check=on_playback_screen ;;
    esac
    shot_and() { shot && "$@"; }
    poll "${2:-10}" shot_and "$check" || fail "expected the $1 screen"
    echo "screen: $1"
}

# open_at_start DIR: starts DIR's program, waits for its window, reads where it lies and
# waits for the start screen.
open_at_start() {
    start_app "$1/vestora"
    wait_window "Vestora 05 Vol. 1 "
    read_geometry
    expect_screen start
}

# A focus ring covers a few thousand pixels of a picture: screens are still told apart by
# hundreds of thousands. Tests that use keys compare screens with this much allowed.
readonly RING_TOLERANCE=4000

# click_spot DX DY W H: a click in the middle of a click area placed at the anchor's offset.
click_spot() {
    layout
    click_at $((ANCHOR_X + $1 + $3 / 2)) $((ANCHOR_Y + $2 + $4 / 2))
}
# Named click areas: offset from the anchor and size.
SPOT_KOREAN="326 448 144 29"
SPOT_ENGLISH="493 448 147 29"
SPOT_TITLE="396 456 276 34"
SPOT_MAN="369 507 45 18"
SPOT_WOMAN="521 507 66 18"
SPOT_CHILD="369 535 50 18"
SPOT_BABY="521 535 53 17"
SPOT_TITLE_ENG="409 461 268 32"
SPOT_MAN_ENG="457 504 40 16"
SPOT_WOMAN_ENG="563 504 58 16"
SPOT_CHILD_ENG="457 523 46 16"
SPOT_BABY_ENG="563 523 50 16"
SPOT_BACK="192 651 100 28"
SPOT_CLOSE="402 651 100 28"
click() {
    # shellcheck disable=SC2086
    click_spot $1
}

# Makes the demo clips in DIR at a high frame rate, so each end mark comes in seconds.
make_clips() {
    "$MAKE_CLIPS" "$1" --fps "${CLIP_FPS:-60}" --size 160x120 >/dev/null
}

# Starts Xvfb (WIDTHxHEIGHT) on a free display with no window manager at all, as a bare
# ~/.xsession has it; exports DISPLAY.
start_bare_display() {
    start_xvfb "${1:-1280x1024}" || fail "Xvfb did not start"
}

# Starts the program with its standard error apart from its standard output; sets APP_PID.
start_app_apart() {
    "$1" >"$E2E_TMP/app.log" 2>"$E2E_TMP/app.err" &
    APP_PID=$!
    E2E_PIDS+=($APP_PID)
}

# expect_one_line FILE PATTERN [only]: FILE holds exactly one line saying that the program
# cannot start, and it matches PATTERN (ERE); with "only", nothing else either (Qt may warn
# about the machine, say a missing XDG_RUNTIME_DIR, where it did reach a display).
expect_one_line() {
    local lines said
    said=$(grep -F ": cannot start: " "$1" || true)
    lines=$(grep -cF ": cannot start: " "$1" || true)
    [ "$lines" -eq 1 ] || fail "expected one failure line on standard error, got: $(cat "$1")"
    if [ "${3:-}" = only ]; then
        [ "$(wc -l <"$1")" -eq 1 ] || fail "more than one line on standard error: $(cat "$1")"
    fi
    grep -qE "$2" <<<"$said" || fail "standard error says '$said', not /$2/"
    echo "standard error: $said"
}

# wayland_setup, as_wayland_user, wait_wayland_socket, wayland_shot.
# shellcheck source=wayland.sh
source "$(dirname "${BASH_SOURCE[0]}")/wayland.sh"

# Waits for a process running exactly the executable $1 and mapping a library matching $2
# (the Qt platform plugin it uses); sets APP_PID.
wait_process_with_library() {
    WL_FIND_EXE="$1" WL_FIND_LIBRARY="$2"
    find_process() {
        local pid
        for pid in $(pgrep -f "^$WL_FIND_EXE\$" || true); do
            if grep -q "$WL_FIND_LIBRARY" "/proc/$pid/maps" 2>/dev/null; then
                APP_PID=$pid
                return 0
            fi
        done
        return 1
    }
    poll "${3:-60}" find_process || fail "no process of $1 with $2 loaded"
}
