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
