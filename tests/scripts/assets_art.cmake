# The pictures, atlas descriptions, fonts and engine text resources keep every fact the game relies on.
if(QDR_PYTHON)
    add_test(NAME assets_art_validate
             COMMAND ${QDR_PYTHON} ${PROJECT_SOURCE_DIR}/tools/assets/validate_art.py ${PROJECT_SOURCE_DIR})
    set_tests_properties(assets_art_validate PROPERTIES TIMEOUT 600)
endif()
if(QDR_PYTHON)
    # The review sheet keeps working as the art changes.
    add_test(NAME assets_art_contact_sheet
             COMMAND ${QDR_PYTHON} ${PROJECT_SOURCE_DIR}/tools/assets/contact-sheet
                     ${CMAKE_BINARY_DIR}/contact-sheet.png)
    set_tests_properties(assets_art_contact_sheet PROPERTIES TIMEOUT 600)
endif()
