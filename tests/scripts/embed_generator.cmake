# The resource-table generator's naming, quoting and collision checks, and its refusals of names.
add_test(NAME embed_generator
    COMMAND ${CMAKE_COMMAND} -DGENERATOR=${PROJECT_SOURCE_DIR}/cmake/QdrEmbedGenerate.cmake
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/embed_generator_check
            -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/checks/EmbedGenerator.cmake)
# qdr_embed_files in small projects of a game's own: without ASM, names beyond ASCII, the table's header.
add_test(NAME embed_project
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/embed_project_check
            -DCXX=${CMAKE_CXX_COMPILER} -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/checks/EmbedProject.cmake)
set_tests_properties(embed_project PROPERTIES TIMEOUT 300)
