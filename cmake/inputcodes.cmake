# The input-code tables (五笔码 and 拼音码 letters) are generated at build time from Debian's rime dictionaries
# (packages rime-data-wubi, rime-data-pinyin-simp, rime-data-luna-pinyin; scripts/install-deps installs them).
set(YKYF_RIME_DATA /usr/share/rime-data)
set(YKYF_INPUT_CODE_DATA
    ${YKYF_RIME_DATA}/wubi86.dict.yaml
    ${YKYF_RIME_DATA}/pinyin_simp.dict.yaml
    ${YKYF_RIME_DATA}/luna_pinyin.dict.yaml)
foreach(file ${YKYF_INPUT_CODE_DATA})
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "${file} is missing: run scripts/install-deps (rime-data packages)")
    endif()
endforeach()

set(YKYF_INPUT_CODE_SCRIPT ${CMAKE_SOURCE_DIR}/scripts/inputcodes/generate.py)
set(YKYF_INPUT_CODE_WORDS ${CMAKE_SOURCE_DIR}/scripts/inputcodes/words.tsv)
set(YKYF_INPUT_CODE_OUTPUT ${CMAKE_BINARY_DIR}/generated/InputCodeTables.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
    OUTPUT ${YKYF_INPUT_CODE_OUTPUT}
    COMMAND /usr/bin/python3 ${YKYF_INPUT_CODE_SCRIPT}
            --wubi ${YKYF_RIME_DATA}/wubi86.dict.yaml
            --pinyin ${YKYF_RIME_DATA}/pinyin_simp.dict.yaml
            --luna ${YKYF_RIME_DATA}/luna_pinyin.dict.yaml
            --words ${YKYF_INPUT_CODE_WORDS}
            --output ${YKYF_INPUT_CODE_OUTPUT}
    DEPENDS ${YKYF_INPUT_CODE_SCRIPT} ${YKYF_INPUT_CODE_WORDS} ${YKYF_INPUT_CODE_DATA}
    COMMENT "Generating the input-code tables"
    VERBATIM)
set_source_files_properties(${YKYF_INPUT_CODE_OUTPUT} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
list(APPEND YKYF_GENERATED_SOURCES ${YKYF_INPUT_CODE_OUTPUT})
