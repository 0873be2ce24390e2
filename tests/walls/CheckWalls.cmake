# Proves the include walls as the compiler holds them: each probe is compiled with the
# exact flags of one real source file of ours (read from compile_commands.json), and must
# compile or fail with its own error, as its row says. A probe that must compile comes
# first, so a command broken by the way it is run cannot pass as a wall.
#
#   cmake -DCOMPILE_COMMANDS=FILE -DSOURCE=FILE -DSCRATCH=DIR -P CheckWalls.cmake
#
# Each row: probe name | the line it holds | what must happen ("compiles", or a regular
# expression the compiler's error must match).
set(probes
    "face|#include \"Playback.h\"\\n#include \"Engine.h\"|compiles"
    "core_internals|#include \"Presenter.h\"|Presenter\\.h: No such file or directory"
    "ffmpeg_imgutils|#include <libavutil/imgutils.h>|FFmpeg's headers are for the decoding library alone"
    "ffmpeg_avformat|#include <libavformat/avio.h>|FFmpeg's headers are for the decoding library alone"
    "ffmpeg_avcodec|#include <libavcodec/codec_par.h>|FFmpeg's headers are for the decoding library alone"
    "ffmpeg_swscale|#include <libswscale/version.h>|FFmpeg's headers are for the decoding library alone"
    "ffmpeg_swresample|#include <libswresample/version.h>|FFmpeg's headers are for the decoding library alone")

foreach(var COMPILE_COMMANDS SOURCE SCRATCH)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

file(READ ${COMPILE_COMMANDS} commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(command "")
foreach(i RANGE ${last})
    string(JSON file GET "${commands}" ${i} file)
    if(file STREQUAL SOURCE)
        string(JSON command GET "${commands}" ${i} command)
        string(JSON directory GET "${commands}" ${i} directory)
        break()
    endif()
endforeach()
if(command STREQUAL "")
    message(FATAL_ERROR "${SOURCE} is not in ${COMPILE_COMMANDS}")
endif()

# The compiler and every flag, without the object it writes and the file it compiles.
separate_arguments(words UNIX_COMMAND "${command}")
set(flags "")
set(skip_next FALSE)
foreach(word IN LISTS words)
    if(skip_next)
        set(skip_next FALSE)
    elseif(word MATCHES "^-(o|c|MF|MT|MQ)$")
        set(skip_next TRUE)
    elseif(NOT word STREQUAL SOURCE AND NOT word MATCHES "^-(MD|MMD)$")
        list(APPEND flags "${word}")
    endif()
endforeach()

file(MAKE_DIRECTORY ${SCRATCH})
set(failures "")
foreach(row IN LISTS probes)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 name)
    list(GET fields 1 text)
    list(GET fields 2 expected)
    string(REPLACE "\\n" "\n" text "${text}")
    set(probe ${SCRATCH}/${name}.cpp)
    file(WRITE ${probe} "${text}\n")
    execute_process(COMMAND ${flags} -fsyntax-only ${probe}
        WORKING_DIRECTORY ${directory}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(expected STREQUAL "compiles")
        if(NOT result EQUAL 0)
            list(APPEND failures "${name}: must compile with the flags of ${SOURCE}, but:\n${output}")
        else()
            message(STATUS "${name}: compiles, as it must")
        endif()
    elseif(result EQUAL 0)
        list(APPEND failures "${name}: compiles with the flags of ${SOURCE}, the wall is open")
    elseif(NOT output MATCHES "${expected}")
        list(APPEND failures "${name}: fails, but not with \"${expected}\":\n${output}")
    else()
        message(STATUS "${name}: stopped by its wall")
    endif()
endforeach()
if(failures)
    list(JOIN failures "\n" report)
    message(FATAL_ERROR "${report}")
endif()
