#!/usr/bin/env bash
# `cmake --install` lays out one self-contained directory: the executable, the clip checker,
# the catalogue's ten clips with their exact frame counts, the desktop entry, the user unit
# and the icon, and nothing else.
# Installing again keeps the clips that are there and makes only a missing one. The program,
# started through a symlink from elsewhere, finds its clips beside its real file and plays.
# Usage: tree.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/common.sh"
build="$1"
src="$2"
unset QT_QPA_PLATFORM DESTDIR

# A space in the path keeps the desktop entry's quoting honest.
prefix="$E2E_TMP/kiosk dir"
started=$SECONDS
cmake --install "$build" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 ||
    { cat "$E2E_TMP/install.log" >&2; fail "cmake --install failed"; }
echo "installed in $((SECONDS - started)) s"

expected=$( (printf '%s\n' vestora check-clips vestora.desktop vestora.png vestora.service; catalogue_clips "$src" |
    cut -d' ' -f1) | sort)
actual=$(cd "$prefix" && find . -mindepth 1 -printf '%P\n' | sort)
[ "$actual" = "$expected" ] || fail "the install directory holds
$actual
instead of
$expected"
# The systemd user unit runs the program in this directory, the path one quoted word.
grep -qxF "ExecStart=\"$prefix/vestora\"" "$prefix/vestora.service" ||
    fail "the user unit does not start $prefix/vestora: $(grep ExecStart "$prefix/vestora.service")"
grep -qx 'Restart=always' "$prefix/vestora.service" || fail "the user unit does not bring the kiosk back"
manifest=$(sed 's#/\./#/#' "$build/install_manifest.txt" | sed "s#^$prefix/##" | sort)
[ "$manifest" = "$expected" ] || fail "install_manifest.txt does not list what was installed"

# The executable needs nothing from the build: no run path, every library from the system.
[ -x "$prefix/vestora" ] || fail "vestora is not executable"
! readelf -d "$prefix/vestora" | grep -qE 'RPATH|RUNPATH' || fail "vestora carries a run path"
libraries=$(ldd "$prefix/vestora")
! grep -q 'not found' <<<"$libraries" || fail "unresolved libraries: $libraries"
! grep -qF -e "$build" -e "$src" <<<"$libraries" || fail "libraries from the build: $libraries"

check_clips "$prefix" "$src"
check_desktop_entry "$prefix/vestora.desktop" "$prefix"
check_icon "$prefix/vestora.png"

# Again, from the parent directory with a relative prefix, one clip missing: only that one
# is made, the others stay untouched, and the desktop entry still names absolute paths.
identity() { (cd "$prefix" && stat -c '%n %i %Y' *.avi | grep -v '^main_eng.avi '); }
before=$(identity)
rm "$prefix/main_eng.avi"
(cd "$E2E_TMP" && cmake --install "$build" --prefix "kiosk dir") >"$E2E_TMP/install.log" 2>&1 ||
    { cat "$E2E_TMP/install.log" >&2; fail "installing again failed"; }
[ "$(identity)" = "$before" ] || fail "installing again rewrote clips that were there"
check_clips "$prefix" "$src"
check_desktop_entry "$prefix/vestora.desktop" "$prefix"

# Started through a symlink in another directory, English plays its introduction: the start
# picture gives way to a moving clip and no error box comes up.
mkdir "$E2E_TMP/bin"
ln -s "$prefix/vestora" "$E2E_TMP/bin/vestora"
start_display 1280x1024
start_app "$E2E_TMP/bin/vestora"
wait_window "Vestora 05 Vol. 1 "
read_geometry
layout
centred 650 504
poll 10 screen_shows "$src/assets/start.gif" "$PIC_X" "$PIC_Y" || fail "no start picture"
click_at $((ANCHOR_X + 493 + 73)) $((ANCHOR_Y + 448 + 14)) # English
start_gone() { ! screen_shows "$src/assets/start.gif" "$PIC_X" "$PIC_Y"; }
poll 10 start_gone || fail "English did not leave the start picture"
windows=$(xdotool search --onlyvisible --pid "$APP_PID" | wc -l)
[ "$windows" -eq 1 ] || fail "$windows windows: an error box came up instead of the clip"
area() {
    shot
    crop "$E2E_TMP/shot.png" $((CLIENT_X + PIC_X)) $((CLIENT_Y + PIC_Y)) 650 504 "$E2E_TMP/$1.png"
}
area first
moving() {
    area now
    [ "$(pixel_difference "$E2E_TMP/first.png" "$E2E_TMP/now.png")" -gt 0 ]
}
poll 10 moving || fail "the clip does not move"
echo "the clip plays through the symlink"

click_at $((ANCHOR_X + 402 + 50)) $((ANCHOR_Y + 651 + 14)) # Close
wait_exit 5
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"
echo "PASS"
