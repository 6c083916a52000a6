# A game's own global Motion, Ref, Path and Mover build and link beside the engine's names, and run.
add_executable(names_check ${CMAKE_CURRENT_SOURCE_DIR}/scripts/checks/NamesBesideTheEngine.cpp)
target_link_libraries(names_check PRIVATE quadrillo quadrillo_assets)
qdr_target_defaults(names_check)
add_test(NAME names_check COMMAND names_check)
set_tests_properties(names_check PROPERTIES ENVIRONMENT "${QDR_TEST_ENV}" TIMEOUT 120)
