# The opening of the end-to-end tests that are given the program, the clip maker and the
# source folder (TEST.sh VESTORA MAKE_CLIPS SOURCE_DIR): lib.sh, and the arguments by name.
# A test's first line:
#   source "$(dirname "$0")/preamble.sh"
# open_desktop then starts the display (1280x1024, with openbox) and lays out an install
# folder, $dir, with the program and the demo clips.
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
exe="$1"
MAKE_CLIPS="$2"
ASSETS="$3/assets"

open_desktop() {
    start_display 1280x1024
    dir=$(install_dir "$exe")
    make_clips "$dir"
}
