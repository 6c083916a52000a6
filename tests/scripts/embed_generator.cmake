# The resource-table generator's naming, quoting and collision checks.
add_test(NAME embed_generator
    COMMAND ${CMAKE_COMMAND} -DGENERATOR=${PROJECT_SOURCE_DIR}/cmake/QdrEmbedGenerate.cmake
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/embed_generator_check
            -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/checks/EmbedGenerator.cmake)
