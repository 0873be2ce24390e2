# Run by cpack once the packages' trees are staged, before they are packed: every package is
# staged under the program's directory, so a package with nothing there (vestora-demo) would
# own an empty /opt/vestora of its own.
foreach(empty IN ITEMS opt/vestora opt)
    file(GLOB dirs LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*/${empty}")
    foreach(dir IN LISTS dirs)
        file(GLOB content "${dir}/*")
        if(IS_DIRECTORY "${dir}" AND NOT content)
            file(REMOVE_RECURSE "${dir}")
        endif()
    endforeach()
endforeach()
