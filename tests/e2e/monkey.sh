#!/usr/bin/env bash
# A monkey at the door: a seeded random visitor (monkey.py) clicks, drags and presses keys at
# the real program for a minute, each screen recognised by screenshot, every error box
# answered; then resident memory, descriptors and threads on the start screen must be where
# they were after the warm-up, and Close must end the program with 0. The demo collection
# lacks the English woman's clip, so some clicks meet the error box.
# Usage: monkey.sh VESTORA MAKE_CLIPS SOURCE_DIR
# MONKEY_SEED replays a run (a new seed each run otherwise, always printed); MONKEY_SECONDS
# (60) sets how long it acts, MONKEY_STEPS stops it after so many steps instead, and the
# baseline is read after MONKEY_WARMUP_STEPS (50, some 15 s); MONKEY_REPORT_EVERY reads the
# figures at home every so many steps and MONKEY_LOG sends the steps to a file (bench/monkey
# uses both).
source "$(dirname "$0")/preamble.sh"
PYTHON=/usr/bin/python3

seed="${MONKEY_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}"
echo "monkey seed: $seed (replay: MONKEY_SEED=$seed)"
# Every failure, whoever finds it, names the seed that replays it.
eval "lib_$(declare -f fail)"
fail() {
    echo "monkey seed: $seed (replay: MONKEY_SEED=$seed)" >&2
    lib_fail "$@"
}

if [ ! -x "$PYTHON" ]; then
    [ -n "${CI:-}" ] && fail "$PYTHON is missing"
    echo "SKIP: $PYTHON is missing"
    exit 77
fi

start_display 1280x1024
dir=$(install_dir "$exe")
make_clips "$dir"
rm "$dir/woman_eng.avi"
start_app "$dir/vestora"
echo "program pid: $APP_PID"
wait_window "Vestora 05 Vol. 1 "
read_geometry

# The places the layout gives the pictures and the anchor, as the other tests find them.
pictures=()
for screen in start:start.gif:504 korean:select.gif:491 english:select_eng.gif:491; do
    IFS=: read -r name file height <<<"$screen"
    centred 650 "$height"
    pictures+=(--picture "$name" "$ASSETS/$file" "$PIC_X $PIC_Y")
done
layout
spots=()
for name in korean english title man woman child baby title_eng man_eng woman_eng child_eng \
    baby_eng back close; do
    var="SPOT_${name^^}"
    spots+=(--spot "$name" "${!var}")
done

# Tolerances, read in the same state (start screen, pane stopped, no ring): resident memory
# within 4 MiB (the allocator keeps some of what decoding freed; a minute grows it by about
# 1 MiB at most), and not one descriptor or thread more besides the clips the panel and the
# pane hold open, one each at most, with their decoders. A sanitized build's allocator holds
# freed memory in quarantine: its memory is not compared.
rss_mib="${MONKEY_RSS_MIB:-4}"
[ -z "${E2E_SANITIZED:-}" ] || rss_mib=-1
if ! "$PYTHON" "$(dirname "$0")/monkey.py" --pid "$APP_PID" --window "$WID" --size 1280x1024 \
    --client "$CLIENT_X $CLIENT_Y $CLIENT_W $CLIENT_H" --anchor "$ANCHOR_X $ANCHOR_Y" \
    --pane "992 208 239 203" "${pictures[@]}" "${spots[@]}" --seed "$seed" \
    --seconds "${MONKEY_SECONDS:-60}" --steps "${MONKEY_STEPS:-0}" \
    --warmup-steps "${MONKEY_WARMUP_STEPS:-50}" \
    --rss-mib "$rss_mib" --fds "${MONKEY_FDS:-0}" --threads "${MONKEY_THREADS:-0}" \
    --missing woman_eng --report-every "${MONKEY_REPORT_EVERY:-0}" ${MONKEY_LOG:+--log "$MONKEY_LOG"} \
    --shot "$E2E_TMP/shot.rgb" 2>"$E2E_TMP/monkey.err"; then
    cat "$E2E_TMP/monkey.err" >&2
    [ -s "$E2E_TMP/shot.rgb" ] &&
        convert -size 1280x1024 -depth 8 "rgb:$E2E_TMP/shot.rgb" "$E2E_TMP/shot.png"
    fail "$(tail -n1 "$E2E_TMP/monkey.err")"
fi

click "$SPOT_CLOSE"
wait_exit 5
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after Close"
echo "PASS (seed $seed)"
