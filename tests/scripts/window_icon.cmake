# The game's window carries the game's icon: on a virtual X server, its _NET_WM_ICON holds the pixels of the
# desktop's 64 px icon. Registered only where Xvfb and xprop exist.
find_program(QDR_XVFB Xvfb)
find_program(QDR_XPROP xprop)
if(QDR_XVFB AND QDR_XPROP AND QDR_PYTHON AND TARGET zumbrivel)
    add_test(NAME window_icon_check
             COMMAND ${QDR_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/checks/WindowIcon.py
                     $<TARGET_FILE:zumbrivel> ${QDR_XVFB} ${QDR_XPROP}
                     ${PROJECT_SOURCE_DIR}/packaging/icons/64x64/apps/org.quadrillo.zumbrivel.png
                     ${CMAKE_CURRENT_BINARY_DIR}/window-icon)
    set_tests_properties(window_icon_check PROPERTIES ENVIRONMENT "${QDR_TEST_ENV}" TIMEOUT 300)
endif()
