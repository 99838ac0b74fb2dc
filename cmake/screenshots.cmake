# `make screenshots`: the README's pictures of the main windows, taken from the program offscreen.
add_executable(take_screenshots EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/scripts/screenshots/take_screenshots.cpp)
target_link_libraries(take_screenshots PRIVATE ykyftestsupport)
set_target_properties(take_screenshots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_custom_target(screenshots
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:take_screenshots> ${PROGRAM_DIR} ${CMAKE_SOURCE_DIR}/docs/screenshots
    DEPENDS take_screenshots program_folder
    COMMENT "Taking the screenshots into docs/screenshots"
    VERBATIM)
