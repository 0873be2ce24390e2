# Debian's hardening flags, as dpkg-buildflags gives them to every package it builds (stack
# protector, _FORTIFY_SOURCE, full RELRO with immediate binding; PIE is the compiler's
# default): taken from dpkg-buildflags itself, so they follow Debian's own baseline, minus
# the optimisation and debug choices that the build type makes. Sanitizer and fuzzing builds
# go without: _FORTIFY_SOURCE wants optimisation, and the sanitizers check more.
option(VESTORA_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
if(VESTORA_HARDENING AND NOT VESTORA_SANITIZE AND NOT VESTORA_TSAN AND NOT VESTORA_FUZZ)
    find_program(VESTORA_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
    set(vestora_hardening_flags)
    foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${VESTORA_DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*)$")
        set(vestora_hardening_${kind} ${flags})
    endforeach()
    # An unoptimised Debug build cannot fortify (glibc warns, and warnings may be errors).
    target_compile_options(vestora_options INTERFACE
        "$<$<NOT:$<CONFIG:Debug>>:${vestora_hardening_CPPFLAGS};${vestora_hardening_CXXFLAGS}>")
    target_link_options(vestora_options INTERFACE ${vestora_hardening_LDFLAGS})
    message(STATUS "Hardening: ${vestora_hardening_CPPFLAGS} ${vestora_hardening_CXXFLAGS} "
                   "${vestora_hardening_LDFLAGS}")
endif()
