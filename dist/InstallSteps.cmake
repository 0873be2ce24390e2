# Steps that run at install time, included by the rules in cmake/Install.cmake. They work
# out the directory the program will run from, which is only known then: a plain install
# names it with --prefix (possibly relative to where the install runs), a package stages it
# under DESTDIR with the prefix it will have on the target machine.
#
# Expects VESTORA_MAKE_CLIPS (the built clip maker), VESTORA_CLIP_NAMES (the catalogue's
# file names), VESTORA_CLIP_DIR (the package's clip directory) and the templates.

# The directory the installed program runs from, and where it is written now.
get_filename_component(VESTORA_RUN_DIR "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(VESTORA_STAGE_DIR "$ENV{DESTDIR}${VESTORA_RUN_DIR}")

# Makes the clips of the catalogue that `dir` (a staged path) lacks. Clips already there
# are kept: they may be the real collection, copied in over the demo one.
function(vestora_make_missing_clips dir)
    set(missing)
    foreach(name IN LISTS VESTORA_CLIP_NAMES)
        if(EXISTS "${dir}/${name}")
            message(STATUS "Up-to-date: ${dir}/${name}")
        else()
            list(APPEND missing ${name})
        endif()
    endforeach()
    if(NOT missing)
        return()
    endif()
    if(NOT EXISTS "${VESTORA_MAKE_CLIPS}")
        message(FATAL_ERROR "The clip maker ${VESTORA_MAKE_CLIPS} is not built; build the "
                            "project before installing it.")
    endif()

    list(LENGTH missing missingCount)
    list(LENGTH VESTORA_CLIP_NAMES allCount)
    if(missingCount EQUAL allCount)
        set(runs "-")
    else()
        set(runs ${missing})
    endif()
    message(STATUS "Making ${missingCount} demo clips in ${dir}")
    foreach(name IN LISTS runs)
        set(only)
        if(NOT name STREQUAL "-")
            set(only --only ${name})
        endif()
        # Drawing the clips needs the GUI library but never a display. The installed layouts
        # hold the clips alone for now: their caption files are not yet linked or laid down
        # by the packages.
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                    "${VESTORA_MAKE_CLIPS}" "${dir}" ${only} --no-captions
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "Making the demo clips in ${dir} failed: ${result}")
        endif()
    endforeach()
    foreach(name IN LISTS missing)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${dir}/${name}")
    endforeach()
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

# Each clip name in `dir` (a staged path) becomes a symbolic link to the file of that name in
# `target`, the clip directory the site owns: the package owns the links, never the clips.
function(vestora_link_clips dir target)
    file(MAKE_DIRECTORY "${dir}")
    foreach(name IN LISTS VESTORA_CLIP_NAMES)
        vestora_link("${dir}/${name}" "${target}/${name}")
    endforeach()
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

# A symbolic link at `file` (a staged path) to `target`, as the target machine will read it.
function(vestora_link file target)
    get_filename_component(parent "${file}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(REMOVE "${file}")
    message(STATUS "Installing: ${file} -> ${target}")
    file(CREATE_LINK "${target}" "${file}" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

# A path as one argument of a desktop entry's Exec line: quoted when it holds anything the
# launcher would split or interpret, with the characters quoting leaves special escaped.
function(vestora_exec_argument path out)
    string(REPLACE "%" "%%" path "${path}")
    if(path MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
        string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" path "${path}")
        set(path "\"${path}\"")
    endif()
    # The desktop entry's own string escape comes on top of the quoting.
    string(REPLACE "\\" "\\\\" path "${path}")
    set(${out} "${path}" PARENT_SCOPE)
endfunction()

# Writes the desktop entry for the program in the run directory to `file` (a staged path),
# with `icon`: a file's path, or a name the icon theme finds.
function(vestora_write_desktop_entry file icon)
    vestora_exec_argument("${VESTORA_RUN_DIR}/vestora" VESTORA_EXEC)
    string(REPLACE "\\" "\\\\" VESTORA_TRY_EXEC "${VESTORA_RUN_DIR}/vestora")
    string(REPLACE "\\" "\\\\" VESTORA_ICON "${icon}")
    message(STATUS "Installing: ${file}")
    configure_file("${VESTORA_DESKTOP_TEMPLATE}" "${file}" @ONLY)
    file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

# Writes a systemd unit from `template` that runs the program in the run directory to
# `file`. The path is one quoted word, with what systemd would read as a specifier or escape
# doubled.
function(vestora_write_unit template file)
    set(path "${VESTORA_RUN_DIR}/vestora")
    string(REPLACE "\\" "\\\\" path "${path}")
    string(REPLACE "\"" "\\\"" path "${path}")
    string(REPLACE "%" "%%" path "${path}")
    set(VESTORA_UNIT_EXEC "\"${path}\"")
    message(STATUS "Installing: ${file}")
    configure_file("${template}" "${file}" @ONLY)
    file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

function(vestora_write_user_unit file)
    vestora_write_unit("${VESTORA_UNIT_TEMPLATE}" "${file}")
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

function(vestora_write_kiosk_unit file)
    vestora_write_unit("${VESTORA_KIOSK_UNIT_TEMPLATE}" "${file}")
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
