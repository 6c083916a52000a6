# The compiler holds the engine to its layer: an SDL include, direct or through a platform header, and an
# include of a layer above fail to compile with the engine's own command line. The compile commands are
# written in the top build directory, whoever includes this project.
if(TARGET quadrillo)
    add_test(NAME engine_sees_no_sdl
             COMMAND ${CMAKE_COMMAND} -DCOMMANDS=${CMAKE_BINARY_DIR}/compile_commands.json -DROOT=${PROJECT_SOURCE_DIR}
                     -DWORK=${CMAKE_CURRENT_BINARY_DIR}/engine-sees-no-sdl
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/checks/EngineSeesNoSdl.cmake)
    set_tests_properties(engine_sees_no_sdl PROPERTIES TIMEOUT 300)
endif()
