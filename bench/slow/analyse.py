#!/usr/bin/env python3
"""bench/slow/analyse.py CAPTURE_DIR NAME CLIP_SECONDS FPS BITS: figures of one recorded run.

CAPTURE_DIR holds what bench/slow/run recorded, stamped with the wall clock: v.gray
(the top strip of the picture, gray, WIDTHxROWS per capture frame), v.times (each capture
frame's time, one a line), a.s16 (the sink's monitor, 48 kHz mono s16le) and a.start (its
first sample's time). The clip says its frame number in BITS bands across the top of each
picture and its sound says the clip second: a tone of 400 + 100 * (second mod 8) Hz, louder
for the first 30 ms of each second.
"""
import math
import os
import struct
import sys

cap, name, clip_seconds, fps, bits = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
RATE = 48000

raw = open(os.path.join(cap, "a.s16"), "rb").read()
samples = struct.unpack("<%dh" % (len(raw) // 2), raw[: len(raw) // 2 * 2])
a_start = float(open(os.path.join(cap, "a.start")).read().split()[0])


def rms(lo, hi):
    chunk = samples[lo:hi]
    if not chunk:
        return 0.0
    return math.sqrt(sum(s * s for s in chunk) / len(chunk)) / 32768.0


# 10 ms windows; the tone alone is near 0.2 RMS, silence near 0.
win = RATE // 100
levels = [rms(i, i + win) for i in range(0, len(samples) - win + 1, win)]
heard = [i for i, level in enumerate(levels) if level > 0.02]
if not heard:
    print("%s_silent_windows: no sound recorded" % name)
    sys.exit(0)
first, last = heard[0], heard[-1]
span = levels[first : last + 1]
silent = sum(1 for level in span if level <= 0.02)
wall = (last + 1 - first) / 100.0
print("%s_silent_windows: %.1f %% (%d of %d)" % (name, 100.0 * silent / len(span), silent, len(span)))
print("%s_clip_speed: %.3f clip s per wall s" % (name, clip_seconds / wall))

# Onsets of the clip's seconds: 5 ms windows rising above the tone's level, each told apart
# by its pitch (zero crossings over the next 100 ms).
small = RATE // 200
onsets = []  # (time, clip second)
i = first * win
prev_second = -1
while i < (last + 1) * win:
    if rms(i, i + small) > 0.35 and (not onsets or a_start + i / RATE - onsets[-1][0] > 0.5):
        seg = samples[i + int(0.04 * RATE) : i + int(0.14 * RATE)]
        crossings = sum(1 for a, b in zip(seg, seg[1:]) if (a < 0) != (b < 0))
        freq = crossings / 2 / 0.1
        step = int(round((freq - 400) / 100)) % 8
        # The clip second with that pitch nearest to the one expected: the first from the
        # time since the sound began (clip time 0), the others one after the last.
        guess = prev_second + 1 if onsets else int(round(i / RATE - first / 100.0))
        second = guess + ((step - guess) % 8)
        if onsets and second == guess + 7:
            # The pitch of the second before: a loud moment within it, not a new second.
            i += small
            continue
        if second - guess > 4:
            second -= 8
        second = max(second, prev_second + 1)
        onsets.append((a_start + i / RATE, second))
        prev_second = second
        i += int(0.5 * RATE)
    else:
        i += small


def sound_clip_time(t):
    """The clip time being heard at capture time t, from the last onset before it."""
    best = None
    for when, second in onsets:
        if when <= t:
            best = (when, second)
        else:
            break
    if best is None or t - best[0] > 1.0:
        return None
    return best[1] + (t - best[0])


# Pictures: each capture frame's number, read from the bands' middles.
times = [float(x) for x in open(os.path.join(cap, "v.times")).read().split()]
gray = open(os.path.join(cap, "v.gray"), "rb").read()
width, rows = [int(x) for x in open(os.path.join(cap, "v.size")).read().split()]
frame_bytes = width * rows
reads = []  # (capture time, frame number read)
shown = []  # (capture time, frame number) when a new number appears
seen = None
for k, t in enumerate(times):
    frame = gray[k * frame_bytes : (k + 1) * frame_bytes]
    if len(frame) < frame_bytes:
        break
    row = frame[(rows // 2) * width : (rows // 2 + 1) * width]
    number = 0
    for b in range(bits):
        x = int((b + 0.5) * width / bits)
        if row[x] > 128:
            number |= 1 << b
    reads.append((t, number))

# A grab taken while a picture is being put may mix two pictures' bands into a number
# beyond both: a number is taken only forward (pictures shown keep their order) and when
# the next grab reads no lower one.
for (t, number), (_, after) in zip(reads, reads[1:]):
    if (seen is None or number > seen) and after >= number:
        shown.append((t, number))
        seen = number
# Only pictures while the sound plays (the first picture is up before Play).
play_from, play_to = a_start + first / 100.0, a_start + (last + 1) / 100.0
during = [(t, n) for t, n in shown if play_from <= t <= play_to]
print("%s_pictures_per_second: %.1f /s" % (name, len(during) / wall))
offsets = []
for t, n in during:
    heard_at = sound_clip_time(t)
    if heard_at is not None:
        offsets.append((n / fps - heard_at) * 1000.0)
if offsets:
    offsets.sort()
    med = offsets[len(offsets) // 2]
    worst = max(offsets, key=abs)
    by_size = sorted(offsets, key=abs)
    p90 = by_size[int(0.9 * (len(by_size) - 1))]
    within = sum(1 for o in offsets if abs(o) <= 40) / len(offsets)
    print("%s_av_offset_median: %+.0f ms (picture after sound: negative)" % (name, med))
    print("%s_av_offset_p90: %+.0f ms (nine in ten new pictures are this near)" % (name, p90))
    print("%s_av_offset_worst: %+.0f ms" % (name, worst))
    print("%s_av_within_40ms: %.0f %% of new pictures" % (name, 100 * within))
else:
    print("%s_av_offset_median: none measured" % name)
