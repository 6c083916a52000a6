# The game's command line: --help and --version answer and exit 0, anything else is refused with 2, and
# none of them starts the game (no window, no save slot), with the built program itself.
if(QDR_PYTHON AND TARGET zumbrivel)
    add_test(NAME command_line_check
             COMMAND ${QDR_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/checks/CommandLine.py
                     $<TARGET_FILE:zumbrivel> ${PROJECT_VERSION} ${CMAKE_CURRENT_BINARY_DIR}/command-line)
    set_tests_properties(command_line_check PROPERTIES ENVIRONMENT "${QDR_TEST_ENV}" TIMEOUT 120)
endif()
