# The operating manual, from assets/manual.md: as RTF under the file name operators know (word processors open RTF
# content whatever the extension says), and as PDF laid out by Qt's text engine through a small build-time tool.
set(YKYF_MANUAL "${PROGRAM_DIR}/药库药房管理系统说明书.doc")
set(YKYF_MANUAL_PDF "${PROGRAM_DIR}/药库药房管理系统说明书.pdf")
add_custom_command(OUTPUT "${YKYF_MANUAL}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${PROGRAM_DIR}"
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/manual/make_manual.py
            ${CMAKE_SOURCE_DIR}/assets/manual.md "${YKYF_MANUAL}"
    DEPENDS ${CMAKE_SOURCE_DIR}/assets/manual.md ${CMAKE_SOURCE_DIR}/scripts/manual/make_manual.py
    COMMENT "Writing the operating manual"
    VERBATIM)

add_executable(make_manual_pdf ${CMAKE_SOURCE_DIR}/scripts/manual/make_manual_pdf.cpp)
target_link_libraries(make_manual_pdf PRIVATE Qt6::Gui)
set_target_properties(make_manual_pdf PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_custom_command(OUTPUT "${YKYF_MANUAL_PDF}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${PROGRAM_DIR}"
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:make_manual_pdf> ${CMAKE_SOURCE_DIR}/assets/manual.md "${YKYF_MANUAL_PDF}"
    DEPENDS ${CMAKE_SOURCE_DIR}/assets/manual.md make_manual_pdf
    COMMENT "Writing the operating manual as PDF"
    VERBATIM)
add_custom_target(operating_manual ALL DEPENDS "${YKYF_MANUAL}" "${YKYF_MANUAL_PDF}")
