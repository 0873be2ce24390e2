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

# A well-formed desktop entry that starts DIR/vestora with the icon beside it.
check_desktop_entry() {
    local file="$1" dir="$2" line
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
    [[ "$(desktop_value "$file" Categories)" == *AudioVideo\;* ]] ||
        fail "$file: not in the AudioVideo category"
    [ "$(exec_program "$(desktop_value "$file" Exec)")" = "$dir/vestora" ] ||
        fail "$file: Exec does not start $dir/vestora: $(desktop_value "$file" Exec)"
    [ "$(desktop_value "$file" TryExec)" = "$dir/vestora" ] || fail "$file: wrong TryExec"
    [ "$(desktop_value "$file" Icon)" = "$dir/vestora.png" ] || fail "$file: wrong Icon"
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
