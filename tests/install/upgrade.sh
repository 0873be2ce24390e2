#!/usr/bin/env bash
# Many kiosks through apt: the build's packages and those of a newer version (the same tree
# with scripts/new-version applied, built again) go into a local apt repository made with
# apt-ftparchive; apt installs Vestora from it, upgrades it from it, and the site's clips
# come through every step byte for byte: an author's clip copied in over a demo one, through
# its link in /opt/vestora, keeps its hash after a reinstall, the upgrade, a removal and a
# purge, and dpkg --verify never counts it as a package's changed file.
# Needs root, as the package test does.
# Usage: upgrade.sh BUILD_DIR SOURCE_DIR MAKE_CLIPS
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/common.sh"
build="$1"
src="$2"
make_clips_tool="$3"
unset QT_QPA_PLATFORM DESTDIR
export DEBIAN_FRONTEND=noninteractive

claim_machine
chmod 755 "$E2E_TMP"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
make_packages "$build" "$E2E_TMP/v1"
old_main="$MAIN_DEB"
old_demo="$DEMO_DEB"

# The newer version: the same tree, its version raised the way a release raises it, built
# again (only what the program's package needs: the demo collection is not released anew).
started=$SECONDS
mkdir "$E2E_TMP/src2"
tar -C "$src" --exclude='./build*' --exclude='./.git' -cf - . | tar -C "$E2E_TMP/src2" -xf -
new_version=$(awk -F. -v OFS=. '{$NF = $NF + 1; print}' <<<"$version")
"$E2E_TMP/src2/scripts/new-version" "$new_version" "The upgrade test's newer build." >/dev/null ||
    fail "scripts/new-version could not raise $version to $new_version"
cmake -S "$E2E_TMP/src2" -B "$E2E_TMP/build2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVESTORA_TESTS=OFF >"$E2E_TMP/build2.log" 2>&1 &&
    cmake --build "$E2E_TMP/build2" --target vestora check-clips vestora-icon vestora-man \
        vestora-changelog >>"$E2E_TMP/build2.log" 2>&1 ||
    { tail -n 40 "$E2E_TMP/build2.log" >&2; fail "the newer version does not build"; }
echo "built $new_version in $((SECONDS - started)) s"
make_packages "$E2E_TMP/build2" "$E2E_TMP/v2" -D 'CPACK_COMPONENTS_ALL=program;links;menu;debian'
new_main="$MAIN_DEB"
[ "$(dpkg-deb -f "$new_main" Version)" = "$new_version-1" ] ||
    fail "the newer package is $(dpkg-deb -f "$new_main" Version), not $new_version-1"

# A repository in a directory, as an operator's web server would serve it. It is this test's
# own, made and read on the same machine within the run, so it goes unsigned ([trusted=yes]);
# a fleet's repository is signed (README: Many kiosks).
repo="$E2E_TMP/repo"
mkdir -m 755 "$repo"
publish() {
    (cd "$repo" && apt-ftparchive packages . >Packages && apt-ftparchive release . >Release) ||
        fail "apt-ftparchive could not index the repository"
}
echo "deb [trusted=yes] file:$repo ./" >"$E2E_TMP/vestora.list"
apt_repo() {
    $sudo apt-get -o Dir::Etc::SourceList="$E2E_TMP/vestora.list" -o Dir::Etc::SourceParts=/nonexistent \
        -o APT::Get::List-Cleanup=0 "$@" >>"$E2E_TMP/apt.log" 2>&1 ||
        { tail -n 30 "$E2E_TMP/apt.log" >&2; fail "apt-get $* failed"; }
}
command -v apt-ftparchive >/dev/null || fail "apt-ftparchive is not installed (scripts/deps installs apt-utils)"
cp "$old_main" "$old_demo" "$repo/"
publish
apt_repo update
apt_repo install -y vestora vestora-demo
[ "$(dpkg-query -W -f='${Version}' vestora)" = "$version-1" ] || fail "apt did not install $version"

# The author's clip: another clip of the same length, copied in through its link.
mkdir "$E2E_TMP/author"
QT_QPA_PLATFORM=offscreen "$make_clips_tool" "$E2E_TMP/author" --size 96x72 --only man.avi >/dev/null ||
    fail "could not make the author's clip"
! cmp -s "$E2E_TMP/author/man.avi" /var/lib/vestora/man.avi || fail "the author's clip is the demo one"
cp "$E2E_TMP/author/man.avi" /opt/vestora/man.avi
[ -L /opt/vestora/man.avi ] || fail "copying the clip in replaced its link"
authored=$(hashes "$E2E_TMP/author/man.avi" | cut -d' ' -f1)
intact() {
    local step="$1" got verify
    [ -f /var/lib/vestora/man.avi ] || fail "after $step the author's clip is gone"
    got=$(hashes /var/lib/vestora/man.avi | cut -d' ' -f1)
    [ "$got" = "$authored" ] || fail "after $step the author's clip changed"
    if dpkg-query -W vestora >/dev/null 2>&1; then
        verify=$(dpkg --verify vestora vestora-demo 2>&1) || true
        [ -z "$verify" ] || fail "after $step dpkg --verify says: $verify"
    fi
    echo "the author's clip is intact after $step"
}
intact "the install"

apt_repo install -y --reinstall vestora vestora-demo
intact "a reinstall"

cp "$new_main" "$repo/"
publish
apt_repo update
apt_repo install -y --only-upgrade vestora
[ "$(dpkg-query -W -f='${Version}' vestora)" = "$new_version-1" ] ||
    fail "apt did not upgrade to $new_version: $(dpkg-query -W -f='${Version}' vestora)"
intact "the upgrade to $new_version"
check_clips /opt/vestora "$src"

# The newer program is the one that runs, and says so.
start_display 1280x1024
start_app_apart /opt/vestora/vestora
wait_window "Vestora 05 Vol. 1 "
poll 5 grep -qF "vestora: version $new_version (package $new_version-1)" "$E2E_TMP/app.err" ||
    fail "the upgraded program does not say $new_version: $(cat "$E2E_TMP/app.err")"
read_geometry
layout
click_at $((ANCHOR_X + 402 + 50)) $((ANCHOR_Y + 651 + 14)) # Close
wait_exit 5
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT"

apt_repo remove -y vestora vestora-demo
intact "a removal"
apt_repo purge -y vestora vestora-demo
intact "a purge"
echo "PASS"
