# The private X display that the end-to-end tests and the benchmarks run on: Xvfb on a free
# display number of its own, with openbox managing it, each waited for until it is ready,
# never slept for. Sourced; the caller sets DISPLAY_TMP to a scratch directory of its own.
# The servers' process ids are added to DISPLAY_PIDS for the caller to end.

DISPLAY_PIDS=()

# kill_own PID...: signals (TERM) each process that is still a child of this shell, and no
# other. A number kept from a process that has ended is soon another process's: where the
# kernel counts to 32768 a whole run of the tests wraps it several times, and a clean-up
# that signalled every number it kept once ended another test's X server in mid-test.
kill_own() {
    local pid stat fields
    for pid in "$@"; do
        read -r stat 2>/dev/null <"/proc/$pid/stat" || continue
        stat=${stat##*) } # past the command's name, which may hold blanks
        read -r -a fields <<<"$stat"
        if [ "${fields[1]:-}" = "$$" ]; then kill "$pid" 2>/dev/null || true; fi
    done
    return 0
}

# poll SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds or the time is up.
poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.05
    done
}

# start_xvfb WIDTHxHEIGHT: starts Xvfb alone; exports DISPLAY. Returns 1 when none comes up.
#
# The number is drawn from 100-999, not left to Xvfb, which would take the lowest free one.
# A Wayland compositor in another test takes the lowest free one too, for its Xwayland, and
# can leave its lock file behind when it is killed: two servers that both find that stale
# lock at once each take the number, and a client reaches whichever holds the socket it
# tries first. Compositors never get this high. A number already in use makes Xvfb exit at
# once, and another is drawn; so does a server that says it is ready but that a client
# cannot reach. What each server said is kept in xvfb.log, for a failure to show.
start_xvfb() {
    local size=$1 number pid try
    for try in $(seq 1 20); do
        number=$((100 + RANDOM % 900))
        rm -f "$DISPLAY_TMP/display"
        echo "== Xvfb :$number ${size}x24 (try $try)" >>"$DISPLAY_TMP/xvfb.log"
        # It writes its number once it accepts clients.
        Xvfb ":$number" -displayfd 1 -screen 0 "${size}x24" -nolisten tcp \
            >"$DISPLAY_TMP/display" 2>>"$DISPLAY_TMP/xvfb.log" &
        pid=$!
        poll 10 xvfb_settled "$pid"
        if [ -s "$DISPLAY_TMP/display" ] && xdpyinfo -display ":$number" >/dev/null 2>&1; then
            DISPLAY_PIDS+=($pid)
            XVFB_PID=$pid
            export DISPLAY=":$number"
            return 0
        fi
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    return 1
}

# What the display's server said and how it stands, for a failure's report.
describe_xvfb() {
    [ -n "${XVFB_PID:-}" ] || return 0
    if kill -0 "$XVFB_PID" 2>/dev/null; then
        echo "Xvfb ($XVFB_PID) on $DISPLAY is running"
    else
        echo "Xvfb ($XVFB_PID) on $DISPLAY has ended"
    fi
    local lock="/tmp/.X${DISPLAY#:}-lock"
    [ -e "$lock" ] && echo "its lock $lock names process $(tr -d ' ' <"$lock")"
    [ -s "$DISPLAY_TMP/xvfb.log" ] && tail -n 20 "$DISPLAY_TMP/xvfb.log"
    return 0
}

# Ready, or ended.
xvfb_settled() { [ -s "$DISPLAY_TMP/display" ] || ! kill -0 "$1" 2>/dev/null; }

# start_display [WIDTHxHEIGHT]: starts Xvfb (default 1280x1024) and openbox on it; exports
# DISPLAY. When one does not come up it says so and returns 1 (through `fail` when the
# caller has one).
start_display() {
    start_xvfb "${1:-1280x1024}" || { display_failed "Xvfb did not start"; return 1; }
    # openbox names itself on the root window before it can manage windows; a window
    # mapped in between is never shown. Its startup command runs once it is ready.
    openbox --sm-disable --startup "touch $DISPLAY_TMP/wm-ready" >/dev/null 2>&1 &
    DISPLAY_PIDS+=($!)
    poll 10 test -e "$DISPLAY_TMP/wm-ready" || { display_failed "openbox did not start"; return 1; }
}

display_failed() {
    if declare -F fail >/dev/null; then
        fail "$1"
    fi
    echo "$1" >&2
}
