# A start whose window cannot open (a virtual X server without GLX, or one refusing the GL context with a
# protocol error) leaves no process behind: the error box ends with the game. A start where no display can
# be reached ends by itself at once with its error line. A start under an address-space limit plays or
# ends with its line; a sanitized game cannot start under one, so those cases run in the Release test
# tree, which builds the game for this check. Registered only where Xvfb, xwininfo and xkill exist.
find_program(QDR_XVFB Xvfb)
find_program(QDR_XWININFO xwininfo)
find_program(QDR_XKILL xkill)
if(QDR_XVFB AND QDR_XWININFO AND QDR_XKILL AND QDR_PYTHON AND TARGET zumbrivel)
    if(QDR_SANITIZE)
        set(build sanitized)
    else()
        set(build plain)
    endif()
    add_test(NAME failed_start_leaves_no_process
             COMMAND ${QDR_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/checks/FailedStart.py
                     $<TARGET_FILE:zumbrivel> ${QDR_XVFB} ${QDR_XWININFO} ${QDR_XKILL}
                     ${CMAKE_CURRENT_BINARY_DIR}/failed-start ${build})
    set_property(GLOBAL APPEND PROPERTY QDR_CHECKED_PROGRAMS zumbrivel)
    set_tests_properties(failed_start_leaves_no_process PROPERTIES ENVIRONMENT "${QDR_TEST_ENV}" TIMEOUT 300)
endif()
