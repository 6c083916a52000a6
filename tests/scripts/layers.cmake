# Nothing includes a layer above its own, only the engine's physics add-on includes the physics kit, and
# nothing above the platform includes SDL or GL.
add_test(NAME layers_check
         COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/checks/Layers.cmake)
add_test(NAME layers_check_selftest
         COMMAND ${CMAKE_COMMAND} -DSELFTEST=${CMAKE_CURRENT_BINARY_DIR}/layers-selftest
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/checks/Layers.cmake)
