# The operating manual: assets/manual.md written out as RTF under the file name operators know. Word processors
# open RTF content whatever the extension says.
set(YKYF_MANUAL "${PROGRAM_DIR}/药库药房管理系统说明书.doc")
add_custom_command(OUTPUT "${YKYF_MANUAL}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${PROGRAM_DIR}"
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/manual/make_manual.py
            ${CMAKE_SOURCE_DIR}/assets/manual.md "${YKYF_MANUAL}"
    DEPENDS ${CMAKE_SOURCE_DIR}/assets/manual.md ${CMAKE_SOURCE_DIR}/scripts/manual/make_manual.py
    COMMENT "Writing the operating manual"
    VERBATIM)
add_custom_target(operating_manual ALL DEPENDS "${YKYF_MANUAL}")
