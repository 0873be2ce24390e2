#!/usr/bin/env bash
# The Debian package: cpack makes it, Debian's own checkers (lintian on the package,
# desktop-file-validate on its menu entry) find no error or warning in it but what it
# overrides with a reason, apt installs it with every dependency it declares, it puts the
# program and its clips in /opt/vestora and its entry in the applications menu, declares
# exactly what the program needs at run time, and the program started from the menu entry
# comes up on its start screen and closes with 0. Removing it leaves nothing.
# The machine's package database is changed for the run, so it needs root and refuses to
# touch a Vestora that was installed before.
# Usage: package.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/common.sh"
build="$1"
src="$2"
unset QT_QPA_PLATFORM DESTDIR
export DEBIAN_FRONTEND=noninteractive

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    if ! sudo -n true 2>/dev/null; then
        # In CI a skipped package test would pass unseen: there it fails.
        [ -n "${CI:-}" ] && fail "installing a package needs root (CI is set: no skipping)"
        echo "SKIP: installing a package needs root"
        exit 77
    fi
    sudo="sudo -n"
fi
installed() { dpkg-query -W -f='${Status}' vestora 2>/dev/null | grep -q 'install ok installed'; }
! installed || fail "vestora is installed on this machine already; remove it to run this test"

purge() {
    if dpkg-query -W vestora >/dev/null 2>&1; then
        $sudo apt-get purge -y vestora >>"$E2E_TMP/apt.log" 2>&1 || true
    fi
}
trap 'purge; e2e_cleanup' EXIT

# Make the package out of the build, in a scratch folder. apt reads it as its own user.
started=$SECONDS
mkdir "$E2E_TMP/package"
chmod 755 "$E2E_TMP" "$E2E_TMP/package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$E2E_TMP/package" >"$E2E_TMP/cpack.log" 2>&1 ||
    { cat "$E2E_TMP/cpack.log" >&2; fail "cpack failed"; }
debs=("$E2E_TMP"/package/vestora_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single vestora_*.deb"
deb="${debs[0]}"
echo "packaged in $((SECONDS - started)) s: $(basename "$deb"), $(($(stat -c %s "$deb") / 1048576)) MiB"

field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(field Package)" = vestora ] || fail "the package is called $(field Package)"
[[ "$(field Version)" == "$version"-* ]] || fail "version $(field Version) is not $version's"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong architecture"
[[ "$(field Maintainer)" == *"<"*@*">" ]] || fail "no maintainer address"
[ -n "$(field Description)" ] || fail "no description"

# lintian, as Debian checks its own packages: what the package does on purpose is in its
# overrides (dist/lintian-overrides), each with its reason; anything else it calls an
# error or a warning fails.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/deps installs it)"
lintian --fail-on error,warning "$deb" >"$E2E_TMP/lintian.log" 2>&1 ||
    { cat "$E2E_TMP/lintian.log" >&2; fail "lintian finds errors or warnings in the package"; }
cat "$E2E_TMP/lintian.log"
echo "lintian: no errors or warnings"

started=$SECONDS
$sudo apt-get install -y "$deb" >"$E2E_TMP/apt.log" 2>&1 ||
    { cat "$E2E_TMP/apt.log" >&2; fail "apt-get could not install the package"; }
installed || fail "dpkg does not list vestora as installed"
echo "installed in $((SECONDS - started)) s"

# Everything the package holds is under /opt/vestora, but for its menu entry, its systemd
# user unit and what Debian asks of every package (copyright, changelog, lintian overrides).
outside=$(dpkg -L vestora | grep -vE '^(/\.|/opt|/opt/vestora(/.*)?|/usr|/usr/share|/usr/share/applications|/usr/share/applications/vestora\.desktop|/usr/lib|/usr/lib/systemd|/usr/lib/systemd/user|/usr/lib/systemd/user/vestora\.service|/usr/share/doc|/usr/share/doc/vestora|/usr/share/doc/vestora/(copyright|changelog\.Debian\.gz)|/usr/share/lintian|/usr/share/lintian/overrides|/usr/share/lintian/overrides/vestora)$' || true)
[ -z "$outside" ] || fail "the package installs outside /opt/vestora: $outside"
[ -x /opt/vestora/vestora ] || fail "no /opt/vestora/vestora"
check_clips /opt/vestora "$src"
check_icon /opt/vestora/vestora.png
check_desktop_entry /usr/share/applications/vestora.desktop /opt/vestora
# desktop-file-validate fails only on errors; its warnings fail here too, its hints do not.
command -v desktop-file-validate >/dev/null ||
    fail "desktop-file-validate is not installed (scripts/deps installs desktop-file-utils)"
validation=$(desktop-file-validate /usr/share/applications/vestora.desktop 2>&1) ||
    fail "desktop-file-validate rejects the menu entry: $validation"
! grep -E ': (error|warning): ' <<<"$validation" ||
    fail "desktop-file-validate warns about the menu entry"
[ -z "$validation" ] || echo "$validation"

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

# The menu entry starts the installed program: the start screen, then Close ends it with 0.
start_display 1280x1024
start_app "$(exec_program "$(desktop_value /usr/share/applications/vestora.desktop Exec)")"
wait_window "Vestora 05 Vol. 1 "
read_geometry
layout
centred 650 504
poll 10 screen_shows "$src/assets/start.gif" "$PIC_X" "$PIC_Y" ||
    fail "the start picture is not at ($PIC_X, $PIC_Y)"
click_at $((ANCHOR_X + 402 + 50)) $((ANCHOR_Y + 651 + 14)) # Close
wait_exit 5
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"

$sudo apt-get purge -y vestora >>"$E2E_TMP/apt.log" 2>&1 || fail "apt-get could not remove it"
! dpkg-query -W vestora >/dev/null 2>&1 || fail "dpkg still knows vestora after the purge"
[ ! -e /opt/vestora ] || fail "/opt/vestora is left after the purge"
[ ! -e /usr/share/applications/vestora.desktop ] || fail "the menu entry is left after the purge"
[ ! -e /usr/share/doc/vestora ] || fail "/usr/share/doc/vestora is left after the purge"
echo "PASS"
