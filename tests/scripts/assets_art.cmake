# The pictures, atlas descriptions, fonts and engine text resources keep every fact the game relies on.
find_program(QDR_ART_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT QDR_ART_PYTHON)
    find_program(QDR_ART_PYTHON NAMES python3)
endif()
if(QDR_ART_PYTHON)
    add_test(NAME assets_art_validate
             COMMAND ${QDR_ART_PYTHON} ${PROJECT_SOURCE_DIR}/tools/assets/validate_art.py ${PROJECT_SOURCE_DIR})
    set_tests_properties(assets_art_validate PROPERTIES TIMEOUT 120)
endif()
