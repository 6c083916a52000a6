# Resource tables the tests embed through the same generator as the catalogue.
include(QdrEmbed)
if(TARGET test_platform_assets)
    # A private table over tests/data/embed, so the embedding is tested whatever assets/ holds.
    qdr_embed_files(test_platform_assets
        ROOT ${CMAKE_CURRENT_SOURCE_DIR}/data/embed
        DIRS assets quadrillo
        FUNCTION qdrTestEmbedRecords)
    target_compile_definitions(test_platform_assets PRIVATE
        QDR_TEST_EMBED_ROOT="${CMAKE_CURRENT_SOURCE_DIR}/data/embed")
endif()
# The game's table (tests/game) and the asset library's tests compare what is embedded with the files in
# the source tree.
foreach(program test_catalogue test_game)
    if(TARGET ${program})
        target_compile_definitions(${program} PRIVATE QDR_SOURCE_ROOT="${PROJECT_SOURCE_DIR}"
                                                      QDR_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    endif()
endforeach()
