# Headless Wayland compositors for the end-to-end tests and the benchmarks: the user they run
# as, the environment they and their clients get, their socket, screenshots. Sourced after
# display.sh (poll, display_failed, DISPLAY_TMP: the caller's scratch directory).

# Wayland compositors (cage, sway) refuse to run as root: as root, they run as an
# unprivileged user made for the tests, otherwise as the caller. WL_DIR is a folder that
# user can read (the install directory goes there); WL_RUNTIME is its XDG_RUNTIME_DIR.
wayland_setup() {
    WL_USER=""
    if [ "$(id -u)" -eq 0 ]; then
        WL_USER=vestora-e2e
        # Two tests may make the user at once: the one that loses finds it made.
        id "$WL_USER" >/dev/null 2>&1 ||
            useradd --system --no-create-home --shell /usr/sbin/nologin "$WL_USER" ||
            id "$WL_USER" >/dev/null 2>&1 || {
            display_failed "cannot make the user $WL_USER"
            return 1
        }
    fi
    WL_DIR="$DISPLAY_TMP/wayland"
    WL_RUNTIME="$WL_DIR/runtime"
    mkdir -p "$WL_RUNTIME"
    chmod 755 "$DISPLAY_TMP" "$WL_DIR"
    [ -z "$WL_USER" ] || chown "$WL_USER" "$WL_RUNTIME"
    chmod 700 "$WL_RUNTIME"
    WL_SOCKET=""
}

# as_wayland_user COMMAND...: runs COMMAND as that user, headless, in a clean environment.
# Started with & as `as_wayland_user exec COMMAND...`, the command takes the background
# job's own process, so $! is its pid and a kill reaches it.
as_wayland_user() {
    local run=() replace=""
    if [ "$1" = exec ]; then
        replace=exec
        shift
    fi
    # setpriv executes the command in its own process (runuser would stay as its parent and
    # not pass a kill on), so a test can end the compositor it started by its pid.
    [ -z "$WL_USER" ] || run=(setpriv --reuid="$WL_USER" --regid="$WL_USER" --clear-groups --)
    # The sanitizers' settings get through, so a sanitized program runs as its test says.
    local name sanitizers=()
    for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
        [ -z "${!name:-}" ] || sanitizers+=("$name=${!name}")
    done
    $replace "${run[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$WL_DIR" \
        XDG_RUNTIME_DIR="$WL_RUNTIME" WLR_BACKENDS=headless WLR_RENDERER=pixman \
        WLR_LIBINPUT_NO_DEVICES=1 ${WL_SOCKET:+WAYLAND_DISPLAY=$WL_SOCKET} \
        ${SPEECHD_ADDRESS:+SPEECHD_ADDRESS=$SPEECHD_ADDRESS} ${SPEECHD_CMD:+SPEECHD_CMD=$SPEECHD_CMD} \
        ${sanitizers[@]+"${sanitizers[@]}"} ${WL_EXTRA_ENV[@]+"${WL_EXTRA_ENV[@]}"} "$@"
}

# Waits for the compositor's socket in the runtime folder; sets WL_SOCKET.
wait_wayland_socket() {
    find_socket() {
        WL_SOCKET=$(find "$WL_RUNTIME" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' |
            head -n1)
        [ -n "$WL_SOCKET" ]
    }
    poll "${1:-30}" find_socket || {
        display_failed "the compositor made no Wayland socket"
        return 1
    }
}

# A screenshot of the whole output, or of the output named $1, through the compositor
# (grim), as $DISPLAY_TMP/shot.png.
wayland_shot() {
    as_wayland_user grim ${1:+-o "$1"} "$WL_RUNTIME/shot.png" 2>/dev/null || return 1
    cp "$WL_RUNTIME/shot.png" "$DISPLAY_TMP/shot.png"
}
