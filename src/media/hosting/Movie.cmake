# The movie control's hosting: its declarations and the wrapper element that hosts it.
qt_add_library(media_hosting STATIC
    ${CMAKE_CURRENT_LIST_DIR}/AMovie_OCX.cpp ${CMAKE_CURRENT_LIST_DIR}/AMovie_OCX.h
    ${CMAKE_CURRENT_LIST_DIR}/AMovie_TLB.cpp ${CMAKE_CURRENT_LIST_DIR}/AMovie_TLB.h
)
target_include_directories(media_hosting PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(media_hosting PUBLIC platform Qt6::Widgets vestora_options
    PRIVATE engine_core engine_no_ffmpeg)
