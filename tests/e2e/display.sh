# The private X display that the end-to-end tests and the benchmarks run on: Xvfb on a free
# display number of its own, with openbox managing it, each waited for until it is ready,
# never slept for. Sourced; the caller sets DISPLAY_TMP to a scratch directory of its own.
# The servers' process ids are added to DISPLAY_PIDS for the caller to end.

DISPLAY_PIDS=()

# kill_own [-SIGNAL] PID...: sends SIGNAL (TERM unless told) to each process that is still
# this shell's own, its child or a child's descendant (a compositor's client, Xvfb under
# strace), and to no other. A number kept from a process that has ended is soon another
# process's: where the kernel counts to 32768 a whole run of the tests wraps it several
# times, and a SIGTERM on a reused number ends another test's X server in mid-test, cleanly
# and silently. Every signal the tests send goes through here.
kill_own() {
    local signal=TERM pid
    case "${1:-}" in -*)
        signal=${1#-}
        shift
        ;;
    esac
    for pid in "$@"; do
        if own_process "$pid"; then kill "-$signal" "$pid" 2>/dev/null || true; fi
    done
    return 0
}

# own_process PID: whether PID runs (or is a zombie not yet reaped) and descends from this
# shell. Read from /proc, with no process started per number.
own_process() {
    local pid=$1 stat fields hop
    for hop in 1 2 3 4 5 6 7 8; do
        read -r stat 2>/dev/null <"/proc/$pid/stat" || return 1
        stat=${stat##*) } # past the command's name, which may hold blanks
        read -r -a fields <<<"$stat"
        pid=${fields[1]:-0}
        [ "$pid" = "$$" ] && return 0
        [ "$pid" -gt 1 ] || return 1
    done
    return 1
}

# Each end-to-end test's shell is listed here as it starts (pid, time, script), so that a
# signal's sender that has ended since can still be named.
readonly E2E_SHELLS=/tmp/vestora-e2e-shells.log

# describe_process PID: what PID is, for a failure's report: its command line and its
# parents', or that it has ended (and which test's shell it was, if one).
describe_process() {
    local pid=$1 hop stat fields args line="" shell
    for hop in 1 2 3 4; do
        if [ "$pid" = "$$" ]; then
            line+="${line:+ < }$pid (this test's own shell)"
            break
        fi
        if ! read -r stat 2>/dev/null <"/proc/$pid/stat"; then
            shell=$(grep "^$pid " "$E2E_SHELLS" 2>/dev/null | tail -n 1 | cut -d' ' -f2-)
            line+="${line:+ < }$pid (ended since${shell:+; the shell of the test started $shell})"
            break
        fi
        args=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null || true)
        line+="${line:+ < }$pid '${args% }'"
        stat=${stat##*) }
        read -r -a fields <<<"$stat"
        pid=${fields[1]:-0}
        [ "$pid" -gt 1 ] || break
    done
    echo "$line"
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

# start_xvfb WIDTHxHEIGHT: starts Xvfb alone; exports DISPLAY and sets XVFB_PID. Returns 1
# when none comes up.
#
# The number is drawn from 100-999, not left to Xvfb, which would take the lowest free one.
# A Wayland compositor in another test takes the lowest free one too, for its Xwayland, and
# can leave its lock file behind when it is killed: two servers that both find that stale
# lock at once each take the number, and a client reaches whichever holds the socket it
# tries first. Compositors never get this high. A number already in use makes Xvfb exit at
# once, and another is drawn; so does a server that says it is ready but that a client
# cannot reach. What each server said is kept in xvfb.log, for a failure to show.
#
# With DISPLAY_TRACE_SIGNALS=1 (the tests; not the benchmarks, which measure the server)
# Xvfb runs under strace, which records every signal it gets with the sender's process id,
# so that a server ended by a signal names who sent it (describe_xvfb). strace ignores the
# signals that would end it while its child runs, so the server itself is signalled; both
# go into DISPLAY_PIDS, the server first.
# A display number no test of this machine has had since the list was last cleared: a
# number whose server is still going away can still remove the socket of the next server
# given the same number, which then answers no client although it runs. The list is kept
# under a lock in /tmp and starts again once most numbers are taken.
fresh_display_number() {
    local list=/tmp/vestora-e2e-displays number
    (
        flock 9
        : >>"$list"
        [ "$(wc -l <"$list")" -lt 700 ] || : >"$list"
        for _ in $(seq 1 50); do
            number=$((100 + RANDOM % 900))
            grep -qx "$number" "$list" 2>/dev/null && continue
            [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
            echo "$number" >>"$list"
            echo "$number"
            exit 0
        done
        exit 1
    ) 9>>"$list.lock"
}

start_xvfb() {
    local size=$1 number pid try trace=()
    if [ "${DISPLAY_TRACE_SIGNALS:-0}" = 1 ] && command -v strace >/dev/null; then
        trace=(strace -f --seccomp-bpf -e trace=none -e signal=all -o "$DISPLAY_TMP/xvfb-signals")
    fi
    for try in $(seq 1 20); do
        number=$(fresh_display_number) || continue
        rm -f "$DISPLAY_TMP/display" "$DISPLAY_TMP/xvfb-signals"
        echo "== Xvfb :$number ${size}x24 (try $try)" >>"$DISPLAY_TMP/xvfb.log"
        # It writes its number once it accepts clients.
        ${trace[@]+"${trace[@]}"} Xvfb ":$number" -displayfd 1 -screen 0 "${size}x24" \
            -nolisten tcp >"$DISPLAY_TMP/display" 2>>"$DISPLAY_TMP/xvfb.log" &
        pid=$!
        poll 10 xvfb_settled "$pid"
        if [ -s "$DISPLAY_TMP/display" ] && xdpyinfo -display ":$number" >/dev/null 2>&1; then
            XVFB_PID=$pid
            XVFB_SIGNALS=""
            if [ ${#trace[@]} -gt 0 ]; then
                XVFB_PID=$(pgrep -P "$pid" -x Xvfb) || XVFB_PID=$pid
                XVFB_SIGNALS="$DISPLAY_TMP/xvfb-signals"
                DISPLAY_PIDS+=("$XVFB_PID")
            fi
            DISPLAY_PIDS+=("$pid")
            export DISPLAY=":$number"
            return 0
        fi
        # The server itself: strace ends with it, and a tracer killed first would leave it
        # running untraced.
        if [ ${#trace[@]} -gt 0 ]; then
            kill_own $(pgrep -P "$pid" -x Xvfb || true)
        else
            kill_own "$pid"
        fi
        wait "$pid" 2>/dev/null || true
    done
    return 1
}

# What the display's server said and how it stands, for a failure's report; for a server
# that was signalled, each signal and which process sent it.
describe_xvfb() {
    [ -n "${XVFB_PID:-}" ] || return 0
    if kill -0 "$XVFB_PID" 2>/dev/null; then
        echo "Xvfb ($XVFB_PID) on $DISPLAY is running"
    else
        echo "Xvfb ($XVFB_PID) on $DISPLAY has ended"
    fi
    local lock="/tmp/.X${DISPLAY#:}-lock" line sender
    [ -e "$lock" ] && echo "its lock $lock names process $(tr -d ' ' <"$lock")"
    if [ -n "${XVFB_SIGNALS:-}" ]; then
        # Its children (xkbcomp) end often and say so with SIGCHLD: not a cause.
        grep -E "^$XVFB_PID (--- SIG|\+\+\+)" "$XVFB_SIGNALS" 2>/dev/null | grep -v SIGCHLD |
            while read -r line; do
                echo "Xvfb: ${line#* }"
                sender=$(sed -n 's/.*si_pid=\([0-9]*\).*/\1/p' <<<"$line")
                [ -z "$sender" ] || echo "  sent by $(describe_process "$sender")"
            done
    else
        echo "(Xvfb ran without strace: who signalled it is not recorded)"
    fi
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
