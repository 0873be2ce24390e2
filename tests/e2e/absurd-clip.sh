#!/usr/bin/env bash
# A main.avi whose header declares a sound of 1,230,132,770 samples a second (one field of a
# demo clip changed): the program starts, the side pane plays it silent, the kiosk's log
# says why in one line naming the file, the Korean introduction plays it in the panel and
# the selection comes back, the program's memory stays small, and Close ends it with 0.
# Usage: absurd-clip.sh VESTORA MAKE_CLIPS SOURCE_DIR
source "$(dirname "$0")/lib.sh"
exe="$1"
MAKE_CLIPS="$2"
ASSETS="$3/assets"
# The peak resident memory allowed (KiB): the clip's resampler alone took 1.7 GiB. Under
# AddressSanitizer the program's shadow memory and held-back frees come on top.
if [ -n "${E2E_SANITIZED:-}" ]; then
    readonly PEAK_KIB=$((1024 * 1024))
else
    readonly PEAK_KIB=$((400 * 1024))
fi

start_display 1280x1024
dir=$(install_dir "$exe")
make_clips "$dir"
# The sound stream's WAVEFORMATEX: its samples a second, 4 bytes into the strf chunk.
python3 - "$dir/main.avi" <<'PY'
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
def chunks(at, end):
    while at + 8 <= end:
        cid, size = bytes(data[at:at + 4]), struct.unpack_from("<I", data, at + 4)[0]
        if cid in (b"RIFF", b"LIST"):
            yield from chunks(at + 12, min(end, at + 8 + size))
        else:
            yield cid, at + 8
        at += 8 + size + (size & 1)
kind = None
for cid, at in chunks(0, len(data)):
    if cid == b"strh":
        kind = bytes(data[at:at + 4])
    elif cid == b"strf" and kind == b"auds":
        struct.pack_into("<I", data, at + 4, 1230132770)
        break
else:
    sys.exit("no sound stream in " + path)
open(path, "wb").write(data)
PY

start_app_apart "$dir/vestora"
wait_window "Vestora 05 Vol. 1 "
read_geometry
expect_screen start 30
said() { grep -qF "vestora: $dir/main.avi: plays without sound: its sound declares 1230132770 samples a second" "$E2E_TMP/app.err"; }
poll 30 said || fail "no line in the log for the clip's sound: $(cat "$E2E_TMP/app.err")"
echo "log: $(grep -F "main.avi" "$E2E_TMP/app.err")"

click "$SPOT_KOREAN"
expect_screen playback 5
expect_screen korean 30
peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$APP_PID/status")
echo "peak resident memory: $peak KiB"
[ "$peak" -lt "$PEAK_KIB" ] || fail "peak resident memory $peak KiB, over $PEAK_KIB"

click "$SPOT_CLOSE"
wait_exit 5
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"
echo "PASS"
