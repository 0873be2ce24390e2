# Installation and packaging. Vestora runs from one directory: the executable `vestora`, the
# clip checker, and its ten clips beside it (it looks for them next to its own file, symlinks
# resolved). `cmake --install BUILD --prefix DIR` lays that directory out anywhere, demo clips
# made where one is missing; `cpack` makes the Debian packages.
#
# The site owns its clips: no package owns a file a content author replaces. The packages:
#   vestora       the program and the checker in /opt/vestora, whose ten clip names are
#                 links into /var/lib/vestora, the site's clip directory (the package ships
#                 it empty and never writes into it); menu entry, icons, AppStream data,
#                 manual pages, systemd units and the kiosk account's sysusers entry;
#   vestora-demo  the demo collection in /usr/share/vestora-demo (architecture all), laid
#                 down in /var/lib/vestora by its postinst only where a clip is missing, and
#                 never touched again;
#   vestora-dbgsym the program's debug symbols, under /usr/lib/debug/.build-id.
#
# Components: `program` (the directory), `clips` (demo clips made into it: a plain install
# only), `links`, `menu` and `debian` (the package's), `demo` and `demodoc` (vestora-demo's).
# What the packages carry outside the directory is left out of a plain install, which must
# not write outside its directory.

# Unless told otherwise, the directory is the one the package uses; the usual /usr/local
# would scatter clips into a shared tree.
set(VESTORA_PACKAGE_DIR /opt/vestora)
set(VESTORA_CLIP_DIR /var/lib/vestora)
set(VESTORA_DEMO_DIR /usr/share/vestora-demo)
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
set_target_properties(vestora check-clips PROPERTIES INSTALL_RPATH "")
install(TARGETS vestora check-clips RUNTIME DESTINATION . COMPONENT program)

set(vestora_install_steps "
set(VESTORA_MAKE_CLIPS \"$<TARGET_FILE:make-clips>\")
set(VESTORA_CLIP_NAMES \"${VESTORA_CLIP_NAMES}\")
set(VESTORA_DESKTOP_TEMPLATE \"${CMAKE_SOURCE_DIR}/dist/vestora.desktop.in\")
set(VESTORA_UNIT_TEMPLATE \"${CMAKE_SOURCE_DIR}/dist/vestora.service.in\")
set(VESTORA_KIOSK_UNIT_TEMPLATE \"${CMAKE_SOURCE_DIR}/dist/vestora-kiosk@.service.in\")
set(VESTORA_CLIP_DIR \"${VESTORA_CLIP_DIR}\")
include(\"${CMAKE_SOURCE_DIR}/dist/InstallSteps.cmake\")")

# A plain install: the icon, entry and user unit beside the program, demo clips where missing.
install(FILES ${VESTORA_ICON} DESTINATION . COMPONENT plain)
install(CODE "${vestora_install_steps}
vestora_write_desktop_entry(\"\${VESTORA_STAGE_DIR}/vestora.desktop\" \"\${VESTORA_RUN_DIR}/vestora.png\")
vestora_write_user_unit(\"\${VESTORA_STAGE_DIR}/vestora.service\")"
    COMPONENT plain)
install(CODE "${vestora_install_steps}
vestora_make_missing_clips(\"\${VESTORA_STAGE_DIR}\")"
    COMPONENT clips)

# The package: the clip names as links into the site's directory, which it ships empty.
install(CODE "${vestora_install_steps}
vestora_link_clips(\"\${VESTORA_STAGE_DIR}\" \"${VESTORA_CLIP_DIR}\")"
    COMPONENT links EXCLUDE_FROM_ALL)
install(DIRECTORY DESTINATION ${VESTORA_CLIP_DIR} COMPONENT links EXCLUDE_FROM_ALL)

# The package: menu entry, icons, AppStream data, manual pages, commands, units, account.
install(CODE "${vestora_install_steps}
vestora_write_desktop_entry(\"\$ENV{DESTDIR}/usr/share/applications/vestora.desktop\" vestora)
vestora_write_user_unit(\"\$ENV{DESTDIR}/usr/lib/systemd/user/vestora.service\")
vestora_write_kiosk_unit(\"\$ENV{DESTDIR}/usr/lib/systemd/system/vestora-kiosk@.service\")
vestora_link(\"\$ENV{DESTDIR}/usr/bin/vestora\" \"\${VESTORA_RUN_DIR}/vestora\")
vestora_link(\"\$ENV{DESTDIR}/usr/bin/vestora-check-clips\" \"\${VESTORA_RUN_DIR}/check-clips\")"
    COMPONENT menu EXCLUDE_FROM_ALL)
foreach(size IN LISTS VESTORA_ICON_SIZES)
    install(FILES ${VESTORA_ICON_DIR}/${size}/vestora.png
        DESTINATION /usr/share/icons/hicolor/${size}x${size}/apps COMPONENT menu EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${VESTORA_METAINFO}
    DESTINATION /usr/share/metainfo COMPONENT menu EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/dist/sysusers.conf
    DESTINATION /usr/lib/sysusers.d RENAME vestora.conf COMPONENT menu EXCLUDE_FROM_ALL)
install(FILES ${VESTORA_MAN_PAGES} DESTINATION /usr/share/man/man1 COMPONENT menu EXCLUDE_FROM_ALL)

# vestora-demo: the demo collection, made once for the package, apart from the program.
install(CODE "${vestora_install_steps}
vestora_make_missing_clips(\"\$ENV{DESTDIR}${VESTORA_DEMO_DIR}\")"
    COMPONENT demo EXCLUDE_FROM_ALL)

# The Debian packages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vestora)
set(CPACK_PACKAGE_VENDOR "Vestora team")
set(CPACK_PACKAGE_CONTACT "Vestora team <team@vestora.invalid>")
# Each package's description begins with its synopsis line (CPACK_PACKAGE_DESCRIPTION_SUMMARY
# would be put before both).
set(CPACK_PACKAGING_INSTALL_PREFIX ${VESTORA_PACKAGE_DIR})
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_COMPONENTS_ALL program links menu debian demo demodoc)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENT_PROGRAM_GROUP main)
set(CPACK_COMPONENT_LINKS_GROUP main)
set(CPACK_COMPONENT_MENU_GROUP main)
set(CPACK_COMPONENT_DEBIAN_GROUP main)
set(CPACK_COMPONENT_DEMO_GROUP demo)
set(CPACK_COMPONENT_DEMODOC_GROUP demo)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VESTORA_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_MAIN_PACKAGE_NAME vestora)
# The synopsis, then the text below it, in lines of at most 80 characters, as Debian's
# policy wants them.
set(CPACK_DEBIAN_MAIN_DESCRIPTION "kiosk front end for a garment design collection
Vestora is the full-screen front end of the bilingual (Korean and English)
collection of garment design drawings for men, women, children and babies.
It opens on a start picture with two language buttons and plays the
collection's clips. It takes mouse clicks, taps and keys, reads no
configuration and writes nothing but its log lines on standard error.
The program lives in ${VESTORA_PACKAGE_DIR}; the site's clips in ${VESTORA_CLIP_DIR}.")
# The shared libraries it links come from dpkg-shlibdeps with the versions their symbols
# need. What it uses without linking is declared here: the platform plugin that opens its
# window (X11's and Wayland's), and the fonts its button captions and error messages are
# set in (Hangul included).
set(CPACK_DEBIAN_MAIN_PACKAGE_SHLIBDEPS ON)
# libxcb, asked whether a window manager runs, gets no version from dpkg-shlibdeps: the
# one it was built against is the bound.
pkg_check_modules(VESTORA_XCB REQUIRED xcb)
set(vestora_depends
    "qt6-qpa-plugins (>= ${Qt6_VERSION}), qt6-wayland (>= ${Qt6_VERSION}), libxcb1 (>= ${VESTORA_XCB_VERSION}), fonts-nanum, fonts-liberation")
# The kiosk's own voice: the speech service libspeechd speaks to and the voices it speaks
# with. Without them everything else works and nothing is said.
set(CPACK_DEBIAN_MAIN_PACKAGE_RECOMMENDS "speech-dispatcher, speech-dispatcher-espeak-ng")
# The kiosk unit runs the program under cage; a desktop needs neither.
set(CPACK_DEBIAN_MAIN_PACKAGE_SUGGESTS "cage, vestora-demo")
set(CPACK_DEBIAN_MAIN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/dist/debian/vestora/postinst)
set(CPACK_DEBIAN_MAIN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Debug symbols apart, in vestora-dbgsym (/usr/lib/debug/.build-id), stripped from the rest,
# from a build that has them (RelWithDebInfo, the packages' build type); another build's
# package is stripped and has none.
if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Debug)$")
    set(CPACK_DEBIAN_MAIN_DEBUGINFO_PACKAGE ON)
else()
    set(CPACK_STRIP_FILES ON)
endif()

set(CPACK_DEBIAN_DEMO_PACKAGE_NAME vestora-demo)
set(CPACK_DEBIAN_DEMO_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "vestora")
set(CPACK_DEBIAN_DEMO_PACKAGE_SECTION video)
set(CPACK_DEBIAN_DEMO_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/dist/debian/vestora-demo/postinst)
set(CPACK_DEBIAN_DEMO_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_DEMO_DESCRIPTION "demo clips for the Vestora garment design kiosk
Ten short clips, one for each clip the Vestora kiosk plays, each with exactly
the frame count the program waits for: the title in its language, a garment
sketch and a frame counter. They are laid down in ${VESTORA_CLIP_DIR} where the
site has no clip of that name yet, and are the site's from then on: upgrading
or removing this package never replaces or deletes them.")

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
        string(APPEND vestora_depends ", ${dependency}")
    else()
        message(WARNING "No shlibs entry for ${library}.so.${major}: the package will not "
                        "declare it")
    endif()
endforeach()
set(CPACK_DEBIAN_MAIN_PACKAGE_DEPENDS "${vestora_depends}")

# Debian's checkers (lintian) want a copyright file in the machine-readable format and the
# package's changelog, compressed as dpkg's tools do (best, no name or time stamp), and read
# the reasons for what the package does on purpose from its overrides. The changelog is
# dist/changelog, an entry per version; its newest entry's date gives the copyright year.
file(STRINGS ${VESTORA_CHANGELOG} vestora_changelog_dates REGEX "^ -- .*  ")
list(GET vestora_changelog_dates 0 vestora_changelog_date)
string(REGEX MATCH " ([0-9][0-9][0-9][0-9]) " vestora_year "${vestora_changelog_date}")
string(STRIP "${vestora_year}" VESTORA_COPYRIGHT_YEAR)
set(vestora_debian_dir ${CMAKE_BINARY_DIR}/debian)
configure_file(${CMAKE_SOURCE_DIR}/dist/copyright.in ${vestora_debian_dir}/copyright @ONLY)
find_program(VESTORA_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${vestora_debian_dir}/changelog.Debian.gz
    COMMAND ${VESTORA_GZIP} -9 -n -c ${VESTORA_CHANGELOG} > ${vestora_debian_dir}/changelog.Debian.gz
    DEPENDS ${VESTORA_CHANGELOG}
    COMMENT "Compressing the package's changelog")
add_custom_target(vestora-changelog ALL DEPENDS ${vestora_debian_dir}/changelog.Debian.gz)
install(FILES ${vestora_debian_dir}/copyright ${vestora_debian_dir}/changelog.Debian.gz
    DESTINATION /usr/share/doc/vestora COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/dist/lintian-overrides.vestora
    DESTINATION /usr/share/lintian/overrides RENAME vestora COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${vestora_debian_dir}/copyright ${vestora_debian_dir}/changelog.Debian.gz
    DESTINATION /usr/share/doc/vestora-demo COMPONENT demodoc EXCLUDE_FROM_ALL)

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/dist/PrePackage.cmake)
include(CPack)
