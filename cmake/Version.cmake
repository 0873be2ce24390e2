# One version: project(VERSION) names the build. The package's changelog (dist/changelog)
# has an entry for each version, newest first; its top entry must be this version's, and
# gives the package's full version (with the Debian revision). So a build whose version was
# raised without a changelog entry, or the other way round, does not configure.
set(VESTORA_CHANGELOG ${CMAKE_SOURCE_DIR}/dist/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VESTORA_CHANGELOG})
file(STRINGS ${VESTORA_CHANGELOG} vestora_changelog_top LIMIT_COUNT 1)
if(NOT vestora_changelog_top MATCHES "^vestora \\(([0-9][A-Za-z0-9.+~]*)-([A-Za-z0-9.+~]+)\\) ")
    message(FATAL_ERROR "${VESTORA_CHANGELOG} does not begin with an entry "
                        "'vestora (VERSION-REVISION) ...': ${vestora_changelog_top}")
endif()
set(vestora_changelog_upstream ${CMAKE_MATCH_1})
set(VESTORA_DEBIAN_REVISION ${CMAKE_MATCH_2})
if(NOT vestora_changelog_upstream STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "The build's version is ${PROJECT_VERSION} but the newest entry of "
                        "${VESTORA_CHANGELOG} is ${vestora_changelog_upstream}: add an entry "
                        "for ${PROJECT_VERSION} (scripts/new-version does both)")
endif()
set(VESTORA_DEBIAN_VERSION "${PROJECT_VERSION}-${VESTORA_DEBIAN_REVISION}")

# Every version the changelog names, with its date, for the AppStream releases and the
# manual pages: "vestora (VERSION-REVISION) ..." lines, each followed by its " -- ...  DATE".
file(STRINGS ${VESTORA_CHANGELOG} vestora_changelog_lines REGEX "^(vestora \\(| -- )")
set(VESTORA_METAINFO_RELEASES)
set(VESTORA_RELEASE_DATE)
set(vestora_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
foreach(line IN LISTS vestora_changelog_lines)
    if(line MATCHES "^vestora \\(([^-)]+)-[^)]+\\)")
        set(vestora_entry_version ${CMAKE_MATCH_1})
    elseif(line MATCHES "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
        list(FIND vestora_months ${CMAKE_MATCH_2} month)
        math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
        string(LENGTH "${month}" digits)
        if(digits EQUAL 1)
            set(month "0${month}")
        endif()
        set(day ${CMAKE_MATCH_1})
        string(LENGTH "${day}" digits)
        if(digits EQUAL 1)
            set(day "0${day}")
        endif()
        set(date "${CMAKE_MATCH_3}-${month}-${day}")
        if(NOT VESTORA_RELEASE_DATE)
            set(VESTORA_RELEASE_DATE ${date})
        endif()
        string(APPEND VESTORA_METAINFO_RELEASES
            "    <release version=\"${vestora_entry_version}\" date=\"${date}\"/>\n")
    endif()
endforeach()
string(STRIP "${VESTORA_METAINFO_RELEASES}" VESTORA_METAINFO_RELEASES)
set(VESTORA_METAINFO_RELEASES "    ${VESTORA_METAINFO_RELEASES}")
