# Text conversions and the Calculate command's input stage: plain C++, no Qt,
# so the tests can link them without a window. Paths are taken from this
# file's own directory, so it works from whichever CMakeLists includes it.
add_library(conversions STATIC
  ${CMAKE_CURRENT_LIST_DIR}/convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_stage.cpp
)
target_include_directories(conversions PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(conversions PUBLIC numerics)
