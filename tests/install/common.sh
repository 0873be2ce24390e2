# Shared steps of the installation tests: what the catalogue says the install directory
# holds, and what a desktop entry and the icon must look like. Sourced after tests/e2e/lib.sh,
# whose fail and poll these use.

# The catalogue's clips as lines "NAME FRAMES", read from the catalogue itself.
catalogue_clips() {
    grep -oE '\{Clip::[A-Za-z]+, "/[^"]+", "/[^"]+", [0-9]+, [0-9]+\}' \
        "$1/src/media/ClipCatalogue.h" |
        sed -E 's/.*"\/([^"]+)", "\/([^"]+)", ([0-9]+), ([0-9]+)\}/\1 \3\n\2 \4/'
}

# The video frame count an AVI file's header declares.
avi_frames() {
    ffprobe -v error -select_streams v:0 -show_entries stream=nb_frames -of csv=p=0 "$1"
}

# Every clip of the catalogue is in DIR and has exactly its end mark as its frame count.
check_clips() {
    local dir="$1" src="$2" name frames got count=0
    while read -r name frames; do
        [ -f "$dir/$name" ] || fail "no clip $name in $dir"
        got=$(avi_frames "$dir/$name") || fail "$dir/$name is no readable clip"
        [ "$got" = "$frames" ] || fail "$name has $got frames, the catalogue says $frames"
        count=$((count + 1))
    done < <(catalogue_clips "$src")
    [ "$count" -eq 10 ] || fail "the catalogue should name ten clips, not $count"
}

# The value of KEY in a desktop entry, with the entry's string escapes undone.
desktop_value() {
    local value
    value=$(sed -n "s/^$2=//p" "$1")
    [ "$(printf '%s\n' "$value" | grep -c '')" -le 1 ] || fail "$2 appears twice in $1"
    value=${value//\\s/ }
    printf '%s' "${value//\\\\/\\}"
}

# The program an Exec value starts: its first argument, quoted or not.
exec_program() {
    local value="$1"
    if [[ $value == \"* ]]; then
        value=${value#\"}
        value=${value%%\"*}
        printf '%s' "$value" | sed 's/\\\([\\"`$]\)/\1/g'
    else
        printf '%s' "${value%% *}"
    fi
}

# A well-formed desktop entry that starts DIR/vestora with ICON (the icon beside it unless
# told: a path, or a name the icon theme finds).
check_desktop_entry() {
    local file="$1" dir="$2" icon="${3:-$2/vestora.png}" line
    [ -f "$file" ] || fail "no desktop entry $file"
    [ "$(grep -v -e '^#' -e '^$' "$file" | head -n1)" = "[Desktop Entry]" ] ||
        fail "$file does not begin with its [Desktop Entry] group"
    while IFS= read -r line; do
        [[ -z $line || $line == \#* || $line == "[Desktop Entry]" ]] && continue
        [[ $line =~ ^[A-Za-z0-9-]+(\[[A-Za-z_@.]+\])?=.+$ ]] ||
            fail "malformed line in $file: $line"
    done <"$file"
    [ "$(desktop_value "$file" Type)" = Application ] || fail "$file: Type is not Application"
    [ "$(desktop_value "$file" Name)" = "Vestora 05 Vol. 1" ] || fail "$file: wrong Name"
    [ "$(desktop_value "$file" Terminal)" = false ] || fail "$file: Terminal is not false"
    [ "$(desktop_value "$file" Categories)" = 'AudioVideo;Video;Player;' ] ||
        fail "$file: not in one main category, AudioVideo: $(desktop_value "$file" Categories)"
    [ "$(exec_program "$(desktop_value "$file" Exec)")" = "$dir/vestora" ] ||
        fail "$file: Exec does not start $dir/vestora: $(desktop_value "$file" Exec)"
    [ "$(desktop_value "$file" TryExec)" = "$dir/vestora" ] || fail "$file: wrong TryExec"
    [ "$(desktop_value "$file" Icon)" = "$icon" ] || fail "$file: wrong Icon"
}

# The icon is a 256-pixel square PNG showing the title art: mostly the picture's paper, with
# the dark lettering of the word and the madder red of the numeral (the artwork's ink and
# accent colours) each covering a real part of it.
check_icon() {
    local icon="$1" format paper ink accent
    format=$(identify -format '%m %w %h' "$icon") || fail "$icon is no picture"
    [ "$format" = "PNG 256 256" ] || fail "$icon is $format, not a 256x256 PNG"
    # Thousandths of the icon within FUZZ of COLOUR.
    share() {
        convert -size 256x256 "xc:$1" "$E2E_TMP/solid.png"
        local differing
        differing=$(compare -metric AE -fuzz "$2" "$icon" "$E2E_TMP/solid.png" null: 2>&1 || true)
        echo $(((65536 - ${differing%% *}) * 1000 / 65536))
    }
    paper=$(share '#F8F5EE' 3%)
    ink=$(share '#2A2724' 20%)
    accent=$(share '#964A34' 15%)
    echo "icon: paper ${paper}‰, ink ${ink}‰, accent ${accent}‰"
    [ "$paper" -ge 500 ] || fail "$icon is not mostly paper"
    [ "$ink" -ge 8 ] || fail "$icon lacks the title's lettering"
    [ "$accent" -ge 20 ] || fail "$icon lacks the title's numeral"
}

# The Debian packages of a build, made by cpack in DIR (a scratch folder apt can read); sets
# MAIN_DEB, DEMO_DEB and DBGSYM_DEB. Extra arguments go to cpack.
make_packages() {
    local build="$1" dir="$2" started=$SECONDS
    shift 2
    mkdir -p "$dir"
    chmod 755 "$dir"
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$dir" "$@" >"$dir/cpack.log" 2>&1 ||
        { cat "$dir/cpack.log" >&2; fail "cpack failed"; }
    MAIN_DEB=$(find "$dir" -maxdepth 1 -name 'vestora_*.deb' | head -n1)
    DEMO_DEB=$(find "$dir" -maxdepth 1 -name 'vestora-demo_*.deb' | head -n1)
    DBGSYM_DEB=$(find "$dir" -maxdepth 1 -name 'vestora-dbgsym_*.ddeb' | head -n1)
    [ -f "$MAIN_DEB" ] || fail "cpack made no vestora_*.deb"
    echo "packaged in $((SECONDS - started)) s: $(cd "$dir" && ls ./*.deb ./*.ddeb 2>/dev/null | tr '\n' ' ')"
}

# Removes the packages (purging them) if the machine has them, as a test's clean-up does.
purge_packages() {
    local p present=()
    for p in vestora-demo vestora vestora-dbgsym; do
        dpkg-query -W "$p" >/dev/null 2>&1 && present+=("$p")
    done
    [ ${#present[@]} -eq 0 ] || $sudo apt-get purge -y "${present[@]}" >>"$E2E_TMP/apt.log" 2>&1 || true
}

# Root, or sudo without a password; sets sudo. In CI a skipped package test would pass
# unseen: there it fails.
need_root() {
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if ! sudo -n true 2>/dev/null; then
            [ -n "${CI:-}" ] && fail "installing a package needs root (CI is set: no skipping)"
            echo "SKIP: installing a package needs root"
            exit 77
        fi
        sudo="sudo -n"
    fi
    local p
    for p in vestora vestora-demo; do
        ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
            fail "$p is installed on this machine already; remove it to run this test"
    done
    # A clip directory left from an earlier install would be taken for the site's.
    [ ! -e /var/lib/vestora ] || fail "/var/lib/vestora exists on this machine; remove it to run this test"
}

# The SHA-256 of each file named, as "HASH  NAME" lines.
hashes() { sha256sum "$@"; }

# The machine for a package test: root (need_root), and at the end the packages purged, the
# clip directory the test made and the kiosk account the package made taken away again.
claim_machine() {
    need_root
    ACCOUNT_WAS_THERE=0
    getent passwd vestora-kiosk >/dev/null && ACCOUNT_WAS_THERE=1
    trap release_machine EXIT
}
release_machine() {
    purge_packages
    rm -rf /var/lib/vestora
    [ "$ACCOUNT_WAS_THERE" = 1 ] || ! getent passwd vestora-kiosk >/dev/null ||
        $sudo userdel vestora-kiosk 2>/dev/null || true
    e2e_cleanup
}
