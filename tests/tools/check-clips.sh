#!/usr/bin/env bash
# check-clips on a clip set with one clip missing, one a frame short, one damaged and the
# rest right; then on the repaired set.
# Usage: check-clips.sh CHECK_CLIPS MAKE_CLIPS
set -euo pipefail
check="$1"
make="$2"
dir=$(mktemp -d /tmp/vestora-check.XXXXXX)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; echo "$out" >&2; exit 1; }

"$make" "$dir" --fps 300 --size 64x48 >/dev/null
rm "$dir/man.avi"
ffmpeg -v error -i "$dir/woman_eng.avi" -map 0 -c copy -frames:v 591 "$dir/short.avi"
mv "$dir/short.avi" "$dir/woman_eng.avi"
echo "not a clip" >"$dir/all.avi"

set +e
out=$("$check" "$dir" 2>/dev/null)
code=$?
set -e
[ "$code" -eq 1 ] || fail "exit code $code, expected 1"
grep -qE '^man\.avi +MISSING' <<<"$out" || fail "the missing clip is not reported"
grep -qE '^woman_eng\.avi +WRONG LENGTH: 591 frames, needs exactly 592' <<<"$out" ||
    fail "the short clip is not reported"
grep -qE '^all\.avi +UNREADABLE: Cannot open .*all\.avi' <<<"$out" || fail "the damaged clip is not reported"
[ "$(grep -c ' ok, ' <<<"$out")" -eq 7 ] || fail "the seven good clips are not all ok"
grep -q '^3 of 10 clips need attention' <<<"$out" || fail "no summary"

"$make" "$dir" --fps 300 --size 64x48 --only man.avi >/dev/null
"$make" "$dir" --fps 300 --size 64x48 --only woman_eng.avi >/dev/null
"$make" "$dir" --fps 300 --size 64x48 --only all.avi >/dev/null
out=$("$check" "$dir" 2>/dev/null) || fail "a complete set fails"
[ "$(grep -c ' ok, ' <<<"$out")" -eq 10 ] || fail "not every clip is ok"

# Captions: each clip's are named; a file that holds no caption and one whose cue runs past
# its clip need attention; a clip without any is fine.
grep -qE '^main_eng\.avi +ok, [0-9]+ frames; captions main_eng\.vtt, 2 cues within the clip$' <<<"$out" ||
    fail "the demo's captions are not reported"
echo "no caption here" >"$dir/main.srt"
printf 'WEBVTT\n\n00:00.000 --> 09:00.000\nToo long\n' >"$dir/main_eng.vtt"
rm "$dir/man.srt"
set +e
out=$("$check" "$dir" 2>/dev/null)
code=$?
set -e
[ "$code" -eq 1 ] || fail "exit code $code with bad captions, expected 1"
grep -qE '^main\.avi +ok, 494 frames; CAPTIONS main\.srt unreadable: .*holds no caption' <<<"$out" ||
    fail "the empty caption file is not reported"
grep -qE '^main_eng\.avi +ok, 153 frames; CAPTIONS main_eng\.vtt run to 540\.0 s, past the clip.s end' <<<"$out" ||
    fail "the cue past the clip's end is not reported"
grep -qE '^man\.avi +ok, 849 frames; no captions$' <<<"$out" || fail "a clip without captions is not ok"
grep -q '^2 of 10 clips need attention' <<<"$out" || fail "no summary of the captions"
for clip in main.avi main_eng.avi man.avi; do
    "$make" "$dir" --fps 300 --size 64x48 --only "$clip" >/dev/null
done
out=$("$check" "$dir" 2>/dev/null) || fail "the set with its captions made again fails"

# Without a directory it checks its own, as the installed checker beside the clips does.
cp "$check" "$dir/check-clips"
out=$("$dir/check-clips" 2>/dev/null) || fail "the checker in the clips' directory fails"
[ "$(grep -c ' ok, ' <<<"$out")" -eq 10 ] || fail "the checker does not check its own directory"

set +e
"$check" "$dir" "$dir" >/dev/null 2>&1
code=$?
set -e
[ "$code" -eq 2 ] || fail "two directories gave $code, expected 2"
echo "PASS"
