# Precompiled Qt headers. A file of ours that sees Qt Widgets parses some 150,000 lines of
# Qt's headers before a line of its own, most of its compile time: a widget's file took
# 3.4 s, 0.5 s with them precompiled. One header is precompiled for each set of compile
# flags (the program's; the tests', which are built with other optimisation) and reused by
# every target that links Qt Widgets. A target that does not (the engine's decoding and
# types, the system facts, the speech library) parses what it includes, so no Qt class
# reaches code that does not link it. VESTORA_PCH=OFF builds without: a file that forgot one
# of these includes compiles only with them, so build without now and then.
option(VESTORA_PCH "Precompile Qt's headers for the targets that link Qt Widgets" ON)

# vestora_add_pch(NAME): a target whose only job is to make the precompiled header, with the
# flags of the directory it is made in; the others reuse it.
function(vestora_add_pch name)
    if(NOT VESTORA_PCH)
        return()
    endif()
    add_library(${name} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/empty.cpp)
    target_link_libraries(${name} PRIVATE Qt6::Widgets vestora_options)
    target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/qt.h)
endfunction()

# Does TARGET link Qt Widgets, directly or through targets of ours? Sets OUT.
function(vestora_links_widgets target out)
    get_property(seen GLOBAL PROPERTY vestora_pch_widgets_${target} SET)
    if(seen)
        get_property(answer GLOBAL PROPERTY vestora_pch_widgets_${target})
        set(${out} ${answer} PARENT_SCOPE)
        return()
    endif()
    set_property(GLOBAL PROPERTY vestora_pch_widgets_${target} FALSE) # cuts a cycle short
    set(answer FALSE)
    get_target_property(type ${target} TYPE)
    set(links)
    foreach(property IN ITEMS INTERFACE_LINK_LIBRARIES LINK_LIBRARIES)
        if(type STREQUAL "INTERFACE_LIBRARY" AND property STREQUAL "LINK_LIBRARIES")
            continue()
        endif()
        get_target_property(more ${target} ${property})
        if(more)
            list(APPEND links ${more})
        endif()
    endforeach()
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(link MATCHES "^Qt6?::Widgets(Private)?$")
            set(answer TRUE)
            break()
        endif()
        if(TARGET ${link} AND NOT link MATCHES "::")
            vestora_links_widgets(${link} deeper)
            if(deeper)
                set(answer TRUE)
                break()
            endif()
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY vestora_pch_widgets_${target} ${answer})
    set(${out} ${answer} PARENT_SCOPE)
endfunction()

# vestora_use_pch(DIRECTORY PCH): every target made in DIRECTORY or below it that compiles
# C++ and links Qt Widgets reuses PCH; the folders named in VESTORA_PCH_ELSEWHERE are left to
# the call made for them.
function(vestora_use_pch directory pch)
    if(NOT VESTORA_PCH)
        return()
    endif()
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(target STREQUAL pch OR NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        vestora_links_widgets(${target} widgets)
        if(widgets)
            target_precompile_headers(${target} REUSE_FROM ${pch})
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        if(NOT subdirectory IN_LIST VESTORA_PCH_ELSEWHERE)
            vestora_use_pch(${subdirectory} ${pch})
        endif()
    endforeach()
endfunction()
