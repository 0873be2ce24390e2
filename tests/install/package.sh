#!/usr/bin/env bash
# The Debian packages: cpack makes vestora (the program, small), vestora-demo (the demo
# collection, architecture all) and vestora-dbgsym (the debug symbols). Debian's checkers
# find nothing in them: lintian no error, warning or hardening tag, AppStream's validator
# and desktop-file-validate accept their data, systemd-analyze verifies both units. apt
# installs them with every dependency they declare; the program lives in /opt/vestora, its
# clip names link into /var/lib/vestora, where vestora-demo laid its clips down; the menu
# entry starts it on its start screen with its version line on standard error, Close ends it
# with 0. Purging both leaves the site's clips and nothing else.
# The machine's package database is changed for the run, so it needs root and refuses to
# touch a Vestora that was installed before.
# Usage: package.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/common.sh"
build="$1"
src="$2"
unset QT_QPA_PLATFORM DESTDIR
export DEBIAN_FRONTEND=noninteractive

claim_machine

chmod 755 "$E2E_TMP"
make_packages "$build" "$E2E_TMP/package"
deb="$MAIN_DEB"
[ -f "$DEMO_DEB" ] || fail "cpack made no vestora-demo_*.deb"
[ -f "$DBGSYM_DEB" ] || fail "cpack made no vestora-dbgsym_*.ddeb"
size_kib=$(($(stat -c %s "$deb") / 1024))
echo "vestora: $size_kib KiB; vestora-demo: $(($(stat -c %s "$DEMO_DEB") / 1048576)) MiB"
[ "$size_kib" -lt 15360 ] || fail "the program's package is $size_kib KiB: the clips belong elsewhere"

field() { dpkg-deb -f "$1" "$2"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
revision=$(sed -n '1s/^vestora ([^-]*-\([^)]*\)).*/\1/p' "$src/dist/changelog")
[ "$(field "$deb" Package)" = vestora ] || fail "the package is called $(field "$deb" Package)"
[ "$(field "$deb" Version)" = "$version-$revision" ] ||
    fail "version $(field "$deb" Version) is not the build's and the changelog's $version-$revision"
[ "$(field "$DEMO_DEB" Version)" = "$version-$revision" ] || fail "vestora-demo has another version"
[ "$(field "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong architecture"
[ "$(field "$DEMO_DEB" Architecture)" = all ] || fail "vestora-demo is not architecture all"
[[ "$(field "$deb" Maintainer)" == *"<"*@*">" ]] || fail "no maintainer address"
[ -n "$(field "$deb" Description)" ] || fail "no description"
! dpkg-deb -c "$deb" | grep -E '\.avi$' | grep -vE '^l' ||
    fail "the program's package holds clip files, not only links to the site's"
! dpkg-deb -c "$DEMO_DEB" | grep -qE ' \./(opt|var)/' || fail "vestora-demo installs into /opt or /var"

# lintian, as Debian checks its own packages: what the package does on purpose is in its
# overrides (dist/lintian-overrides.vestora), each with its reason; anything else it calls
# an error or a warning fails, and so does any hardening tag, informational ones included.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/deps installs it)"
lintian --fail-on error,warning -I "$deb" "$DEMO_DEB" >"$E2E_TMP/lintian.log" 2>&1 ||
    { cat "$E2E_TMP/lintian.log" >&2; fail "lintian finds errors or warnings in the packages"; }
cat "$E2E_TMP/lintian.log"
! grep -E '^[EWIXOP]: .*hardening-' "$E2E_TMP/lintian.log" || fail "lintian finds the program unhardened"
echo "lintian: no errors, warnings or hardening tags"

# The debug symbols are apart: the installed program has none, the dbgsym package has them
# under the program's build id.
debug_files=$(dpkg-deb -c "$DBGSYM_DEB" | grep -oE '/usr/lib/debug/\.build-id/[0-9a-f]{2}/[0-9a-f]+\.debug$' | sort)
[ "$(wc -l <<<"$debug_files")" -ge 2 ] || fail "vestora-dbgsym holds no debug files: $debug_files"

$sudo apt-get install -y "$deb" "$DEMO_DEB" >"$E2E_TMP/apt.log" 2>&1 ||
    { cat "$E2E_TMP/apt.log" >&2; fail "apt-get could not install the packages"; }
for p in vestora vestora-demo; do
    dpkg-query -W -f='${Status}' "$p" | grep -q 'install ok installed' || fail "dpkg does not list $p"
done
echo "installed"
build_id=$(readelf -n /opt/vestora/vestora | sed -n 's/.*Build ID: //p')
grep -qx "/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug" <<<"$debug_files" ||
    fail "no debug file for the program's build id $build_id"
! readelf -S /opt/vestora/vestora | grep -q '\.debug_info' || fail "the program is not stripped"

# Everything the package holds is under /opt/vestora, but for what a desktop, the icon theme,
# AppStream, man, systemd and Debian's policy look for elsewhere, and the site's (empty)
# clip directory.
outside=$(dpkg -L vestora | grep -vE '^(/\.|/opt|/opt/vestora(/.*)?|/usr|/usr/bin(/vestora|/vestora-check-clips)?|/usr/share|/usr/share/applications(/vestora\.desktop)?|/usr/share/icons(/hicolor(/[0-9]+x[0-9]+(/apps(/vestora\.png)?)?)?)?|/usr/share/metainfo(/vestora\.metainfo\.xml)?|/usr/share/man(/man1(/vestora(-check-clips)?\.1\.gz)?)?|/usr/lib|/usr/lib/systemd(/user(/vestora\.service)?|/system(/vestora-kiosk@\.service)?)?|/usr/lib/sysusers\.d(/vestora\.conf)?|/usr/share/doc(/vestora(/copyright|/changelog\.Debian\.gz)?)?|/usr/share/lintian(/overrides(/vestora)?)?|/var|/var/lib|/var/lib/vestora)$' || true)
[ -z "$outside" ] || fail "the package installs outside its places: $outside"
[ -x /opt/vestora/vestora ] || fail "no /opt/vestora/vestora"
# The clip names are the package's links; the clips they lead to are nobody's.
while read -r name _; do
    [ "$(readlink "/opt/vestora/$name")" = "/var/lib/vestora/$name" ] ||
        fail "/opt/vestora/$name is not a link to /var/lib/vestora/$name"
    ! dpkg -S "/var/lib/vestora/$name" >/dev/null 2>&1 || fail "a package owns /var/lib/vestora/$name"
done < <(catalogue_clips "$src")
check_clips /opt/vestora "$src"
cmp /usr/share/vestora-demo/man.avi /var/lib/vestora/man.avi || fail "the demo clip was not laid down"
/usr/bin/vestora-check-clips >"$E2E_TMP/check.log" 2>&1 ||
    { cat "$E2E_TMP/check.log" >&2; fail "the installed checker finds the demo collection wrong"; }
grep -q '^All clips are in place\.$' "$E2E_TMP/check.log" || fail "the checker says no verdict"
for page in vestora vestora-check-clips; do
    zcat "/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH ${page^^} 1 .*\"Vestora $version\"" ||
        fail "the manual page $page is not of version $version"
done
for size in 32 48 64 128 256; do
    [ "$(identify -format '%m %w %h' "/usr/share/icons/hicolor/${size}x$size/apps/vestora.png")" = "PNG $size $size" ] ||
        fail "no ${size}-pixel icon in the icon theme"
done
check_icon /usr/share/icons/hicolor/256x256/apps/vestora.png
check_desktop_entry /usr/share/applications/vestora.desktop /opt/vestora vestora
# desktop-file-validate fails only on errors; its warnings fail here too, its hints do not.
command -v desktop-file-validate >/dev/null ||
    fail "desktop-file-validate is not installed (scripts/deps installs desktop-file-utils)"
validation=$(desktop-file-validate /usr/share/applications/vestora.desktop 2>&1) ||
    fail "desktop-file-validate rejects the menu entry: $validation"
! grep -E ': (error|warning): ' <<<"$validation" ||
    fail "desktop-file-validate warns about the menu entry"
[ -z "$validation" ] || echo "$validation"
command -v appstreamcli >/dev/null || fail "appstreamcli is not installed (scripts/deps installs appstream)"
appstreamcli validate --no-net /usr/share/metainfo/vestora.metainfo.xml >"$E2E_TMP/appstream.log" 2>&1 ||
    { cat "$E2E_TMP/appstream.log" >&2; fail "appstreamcli rejects the AppStream data"; }
grep -q "<release version=\"$version\"" /usr/share/metainfo/vestora.metainfo.xml ||
    fail "the AppStream data does not name release $version"

# Both units as systemd reads them, the commands they start and the pages they name there.
command -v systemd-analyze >/dev/null || fail "systemd-analyze is not installed (scripts/deps installs systemd)"
cp /usr/lib/systemd/system/vestora-kiosk@.service "$E2E_TMP/vestora-kiosk@tty1.service"
systemd-analyze verify "$E2E_TMP/vestora-kiosk@tty1.service" >"$E2E_TMP/verify.log" 2>&1 ||
    { cat "$E2E_TMP/verify.log" >&2; fail "systemd-analyze rejects the kiosk unit"; }
mkdir -m 700 "$E2E_TMP/runtime"
XDG_RUNTIME_DIR="$E2E_TMP/runtime" systemd-analyze --user verify /usr/lib/systemd/user/vestora.service \
    >>"$E2E_TMP/verify.log" 2>&1 ||
    { cat "$E2E_TMP/verify.log" >&2; fail "systemd-analyze rejects the user unit"; }
[ ! -s "$E2E_TMP/verify.log" ] || { cat "$E2E_TMP/verify.log" >&2; fail "systemd-analyze warns about a unit"; }
for unit in /usr/lib/systemd/system/vestora-kiosk@.service /usr/lib/systemd/user/vestora.service; do
    grep -qx 'Restart=always' "$unit" || fail "$unit does not bring the kiosk back after Close"
done
grep -qx 'ExecStart=/usr/bin/cage -- "/opt/vestora/vestora"' /usr/lib/systemd/system/vestora-kiosk@.service ||
    fail "the kiosk unit does not run the program under cage"
if command -v systemd-sysusers >/dev/null; then
    getent passwd vestora-kiosk >/dev/null || fail "the kiosk unit's account was not made"
fi
echo "units verified"

# Its dependencies, exactly: the run-time packages scripts/deps names, and the packages of
# the libraries the executable links, nothing more.
depends=$(dpkg-query -W -f='${Depends}' vestora)
echo "Depends: $depends"
declared=$(tr ',' '\n' <<<"$depends" | sed -E 's/^ *([^ ]+).*/\1/' | sort -u)
runtime=$(sed -n '/^runtime=(/,/^)/p' "$src/scripts/deps" | sed '1d;$d' | tr -s ' \n' '\n\n' |
    sed '/^$/d')
[ "$(wc -l <<<"$runtime")" -ge 5 ] || fail "cannot read the run-time packages of scripts/deps"
owner() {
    local path="$1" alt
    [ -n "$path" ] || fail "ldd does not say where a linked library comes from"
    dpkg -S "$path" 2>/dev/null && return
    # A merged /usr lists a library under one of its two names.
    if [[ $path == /usr/* ]]; then alt=${path#/usr}; else alt=/usr$path; fi
    dpkg -S "$alt"
}
resolved=$(ldd /opt/vestora/vestora)
linked=$(readelf -d /opt/vestora/vestora | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' |
    while read -r soname; do
        # ldd names the dynamic loader by its path alone, with no "=>".
        path=$(awk -v name="$soname" '
            $1 == name && $2 == "=>" {print $3}
            $2 != "=>" && substr($1, length($1) - length(name)) == "/" name {print $1}
        ' <<<"$resolved")
        owner "$path" | cut -d: -f1
    done | sort -u)
[ -n "$linked" ] || fail "found no packages for the linked libraries"
wanted=$( (echo "$runtime"; echo "$linked") | sort -u)
[ "$declared" = "$wanted" ] || fail "the package declares
$declared
where the program needs
$wanted"
# What it recommends: the voice's packages of scripts/deps, exactly.
recommends=$(dpkg-query -W -f='${Recommends}' vestora | tr ',' '\n' | sed -E 's/^ *([^ ]+).*/\1/' |
    sed '/^$/d' | sort -u)
voice=$(sed -n 's/^voice=(\(.*\))$/\1/p' "$src/scripts/deps" | tr ' ' '\n' | sort -u)
[ -n "$voice" ] && [ "$recommends" = "$voice" ] ||
    fail "the package recommends '$recommends' where the voice needs '$voice'"
for p in $(grep -vE '^fonts-' <<<"$declared"); do
    [[ ", $depends" == *", $p (>= "* ]] || fail "$p is declared without a lower version bound"
done

# The menu entry starts the installed program: the start screen and its version line, then
# Close ends it with 0.
start_display 1280x1024
start_app_apart "$(exec_program "$(desktop_value /usr/share/applications/vestora.desktop Exec)")"
wait_window "Vestora 05 Vol. 1 "
read_geometry
layout
centred 650 504
poll 10 screen_shows "$src/assets/start.gif" "$PIC_X" "$PIC_Y" ||
    fail "the start picture is not at ($PIC_X, $PIC_Y)"
poll 5 grep -qF "vestora: version $version (package $version-$revision), clips in /opt/vestora" "$E2E_TMP/app.err" ||
    fail "no start-up line with the version: $(cat "$E2E_TMP/app.err")"
poll 60 grep -qx "vestora: clips: all 10 in place, each of its exact length" "$E2E_TMP/app.err" ||
    fail "the clip check does not find the demo collection right: $(cat "$E2E_TMP/app.err")"
click_at $((ANCHOR_X + 402 + 50)) $((ANCHOR_Y + 651 + 14)) # Close
wait_exit 5
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"

# Purged, the packages leave nothing of theirs; the clips laid down are the site's and stay.
before=$(cd /var/lib/vestora && hashes ./*.avi)
$sudo apt-get purge -y vestora-demo vestora >>"$E2E_TMP/apt.log" 2>&1 || fail "apt-get could not remove them"
! dpkg-query -W vestora >/dev/null 2>&1 || fail "dpkg still knows vestora after the purge"
! dpkg-query -W vestora-demo >/dev/null 2>&1 || fail "dpkg still knows vestora-demo after the purge"
[ ! -e /opt/vestora ] || fail "/opt/vestora is left after the purge"
[ ! -e /usr/share/vestora-demo ] || fail "/usr/share/vestora-demo is left after the purge"
[ ! -e /usr/share/applications/vestora.desktop ] || fail "the menu entry is left after the purge"
[ ! -e /usr/share/doc/vestora ] || fail "/usr/share/doc/vestora is left after the purge"
[ "$(cd /var/lib/vestora && hashes ./*.avi)" = "$before" ] || fail "the purge touched the site's clips"
echo "PASS"
