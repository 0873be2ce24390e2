# Installation and packaging. Vestora lives in one directory: the executable `vestora`, its
# ten clips beside it (it looks for them next to its own file, symlinks resolved), its icon
# and a desktop entry. `cmake --install BUILD --prefix DIR` lays that directory out
# anywhere; `cpack` makes a Debian package that puts it at /opt/vestora and adds the desktop
# entry to the applications menu.
#
# Three components: `program` is the directory itself (with a systemd user unit for it,
# vestora.service, to copy into ~/.config/systemd/user); `menu`, the entry in
# /usr/share/applications and that unit in /usr/lib/systemd/user, and `debian`, what
# Debian's policy asks of a package in /usr/share/doc and /usr/share/lintian, are left out
# of a plain install, which must not write outside its directory; only the package carries
# them.

# Unless told otherwise, the directory is the one the package uses; the usual /usr/local
# would scatter clips into a shared tree.
set(VESTORA_PACKAGE_DIR /opt/vestora)
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX ${VESTORA_PACKAGE_DIR} CACHE PATH "Install directory" FORCE)
endif()

add_subdirectory(dist)

# The catalogue's clip file names, read from the catalogue itself rather than retyped: each
# row names a Korean and an English file.
function(vestora_catalogue_clip_names out)
    set(header ${CMAKE_SOURCE_DIR}/src/media/ClipCatalogue.h)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
    file(STRINGS ${header} rows REGEX "^ *\\{Clip::")
    set(names)
    foreach(row IN LISTS rows)
        string(REGEX MATCHALL "\"/[^\"]+\\.avi\"" files "${row}")
        list(LENGTH files count)
        if(NOT count EQUAL 2)
            message(FATAL_ERROR "Cannot read two clip names from the catalogue row: ${row}")
        endif()
        foreach(file IN LISTS files)
            string(REGEX REPLACE "^\"/(.*)\"$" "\\1" file "${file}")
            list(APPEND names ${file})
        endforeach()
    endforeach()
    if(NOT names)
        message(FATAL_ERROR "No clip rows found in ${header}")
    endif()
    set(${out} ${names} PARENT_SCOPE)
endfunction()
vestora_catalogue_clip_names(VESTORA_CLIP_NAMES)

# Every library comes from the system's own directories; the run path Qt's standard setup
# gives installed programs ($ORIGIN/../lib) would let a stray library beside /opt win.
set_target_properties(vestora PROPERTIES INSTALL_RPATH "")
install(TARGETS vestora RUNTIME DESTINATION . COMPONENT program)
install(FILES ${VESTORA_ICON} DESTINATION . COMPONENT program)

set(vestora_install_steps "
set(VESTORA_MAKE_CLIPS \"$<TARGET_FILE:make-clips>\")
set(VESTORA_CLIP_NAMES \"${VESTORA_CLIP_NAMES}\")
set(VESTORA_DESKTOP_TEMPLATE \"${CMAKE_SOURCE_DIR}/dist/vestora.desktop.in\")
set(VESTORA_UNIT_TEMPLATE \"${CMAKE_SOURCE_DIR}/dist/vestora.service.in\")
include(\"${CMAKE_SOURCE_DIR}/dist/InstallSteps.cmake\")")
install(CODE "${vestora_install_steps}
vestora_make_missing_clips()
vestora_write_desktop_entry(\"\${VESTORA_STAGE_DIR}/vestora.desktop\")
vestora_write_user_unit(\"\${VESTORA_STAGE_DIR}/vestora.service\")"
    COMPONENT program)
install(CODE "${vestora_install_steps}
vestora_write_desktop_entry(\"\$ENV{DESTDIR}/usr/share/applications/vestora.desktop\")
vestora_write_user_unit(\"\$ENV{DESTDIR}/usr/lib/systemd/user/vestora.service\")"
    COMPONENT menu EXCLUDE_FROM_ALL)

# The Debian package: one package holding both components.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vestora)
set(CPACK_PACKAGE_VENDOR "Vestora team")
set(CPACK_PACKAGE_CONTACT "Vestora team <team@vestora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Kiosk front end of the Vestora 05 Vol. 1 garment design collection")
set(CPACK_PACKAGING_INSTALL_PREFIX ${VESTORA_PACKAGE_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_COMPONENTS_ALL program menu debian)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary above is the synopsis line; this is the text below it, in lines of at most 80
# characters, as Debian's policy wants them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vestora is the full-screen front end of the bilingual (Korean and English)
collection of garment design drawings for men, women, children and babies.
It opens on a start picture with two language buttons and plays the
collection's clips. It takes mouse clicks and taps, reads no configuration
and writes nothing. The program and its demo clips live in ${VESTORA_PACKAGE_DIR}.")
# The shared libraries it links come from dpkg-shlibdeps with the versions their symbols
# need. What it uses without linking is declared here: the platform plugin that opens its
# window (X11's and Wayland's), and the fonts its button captions and error messages are
# set in (Hangul included).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libxcb, asked whether a window manager runs, gets no version from dpkg-shlibdeps: the
# one it was built against is the bound.
pkg_check_modules(VESTORA_XCB REQUIRED xcb)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins (>= ${Qt6_VERSION}), qt6-wayland (>= ${Qt6_VERSION}), libxcb1 (>= ${VESTORA_XCB_VERSION}), fonts-nanum, fonts-liberation")
# The kiosk's own voice: Qt TextToSpeech's plugin for speech-dispatcher and the voices it
# speaks with. Without them everything else works and nothing is said.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-speech-speechd-plugin, speech-dispatcher, speech-dispatcher-espeak-ng")

# FFmpeg is loaded once the window is up (src/media/engine/decode/Ffmpeg.h), not linked, so
# dpkg-shlibdeps cannot see it: its packages are declared from the same shlibs entries
# dpkg-shlibdeps reads, for the major versions the program was compiled against.
file(GLOB vestora_shlibs_files /var/lib/dpkg/info/*.shlibs)
function(vestora_shlibs_dependency out library major)
    foreach(file IN LISTS vestora_shlibs_files)
        file(STRINGS ${file} lines REGEX "^${library} ${major} ")
        if(lines)
            list(GET lines 0 line)
            string(REGEX REPLACE "^${library} ${major} " "" dependency "${line}")
            set(${out} "${dependency}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()
foreach(library IN ITEMS libavutil libswresample libswscale libavcodec libavformat)
    string(REGEX MATCH "^[0-9]+" major "${FFMPEG_${library}_VERSION}")
    vestora_shlibs_dependency(dependency ${library} "${major}")
    if(dependency)
        string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${dependency}")
    else()
        message(WARNING "No shlibs entry for ${library}.so.${major}: the package will not "
                        "declare it")
    endif()
endforeach()

# Debian's checkers (lintian) want a copyright file in the machine-readable format and the
# package's changelog, compressed as dpkg's tools do (best, no name or time stamp), and read
# the reasons for what the package does on purpose from its overrides. The changelog's
# date is the build's, or SOURCE_DATE_EPOCH's when that is set.
set(VESTORA_DEBIAN_VERSION "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
string(TIMESTAMP VESTORA_COPYRIGHT_YEAR "%Y" UTC)
string(TIMESTAMP VESTORA_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(vestora_debian_dir ${CMAKE_BINARY_DIR}/debian)
configure_file(${CMAKE_SOURCE_DIR}/dist/copyright.in ${vestora_debian_dir}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/changelog.Debian.in ${vestora_debian_dir}/changelog.Debian
    @ONLY)
find_program(VESTORA_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${vestora_debian_dir}/changelog.Debian.gz
    COMMAND ${VESTORA_GZIP} -9 -n -f -k ${vestora_debian_dir}/changelog.Debian
    DEPENDS ${vestora_debian_dir}/changelog.Debian
    COMMENT "Compressing the package's changelog"
    VERBATIM)
add_custom_target(vestora-changelog ALL DEPENDS ${vestora_debian_dir}/changelog.Debian.gz)
install(FILES ${vestora_debian_dir}/copyright ${vestora_debian_dir}/changelog.Debian.gz
    DESTINATION /usr/share/doc/vestora COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/dist/lintian-overrides
    DESTINATION /usr/share/lintian/overrides RENAME vestora COMPONENT debian EXCLUDE_FROM_ALL)

include(CPack)
