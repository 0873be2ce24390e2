# The side movie pane: the movie control, its declarations and its wrapper element.
target_sources(media PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AMovie_OCX.cpp ${CMAKE_CURRENT_LIST_DIR}/AMovie_OCX.h
    ${CMAKE_CURRENT_LIST_DIR}/AMovie_TLB.cpp ${CMAKE_CURRENT_LIST_DIR}/AMovie_TLB.h
    ${CMAKE_CURRENT_LIST_DIR}/MovieBarButton.cpp ${CMAKE_CURRENT_LIST_DIR}/MovieBarButton.h
    ${CMAKE_CURRENT_LIST_DIR}/MovieControl.cpp ${CMAKE_CURRENT_LIST_DIR}/MovieControl.h
    ${CMAKE_CURRENT_LIST_DIR}/MovieControlBar.cpp ${CMAKE_CURRENT_LIST_DIR}/MovieControlBar.h
    ${CMAKE_CURRENT_LIST_DIR}/MovieDisplay.cpp ${CMAKE_CURRENT_LIST_DIR}/MovieDisplay.h
    ${CMAKE_CURRENT_LIST_DIR}/MovieTrackBar.cpp ${CMAKE_CURRENT_LIST_DIR}/MovieTrackBar.h
)
