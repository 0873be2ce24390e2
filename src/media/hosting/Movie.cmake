# The movie control's hosting: its declarations and the wrapper element that hosts it.
target_sources(media PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AMovie_OCX.cpp ${CMAKE_CURRENT_LIST_DIR}/AMovie_OCX.h
    ${CMAKE_CURRENT_LIST_DIR}/AMovie_TLB.cpp ${CMAKE_CURRENT_LIST_DIR}/AMovie_TLB.h
)
