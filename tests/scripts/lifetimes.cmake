# Lifetime rules the compiler must refuse to break (a Ref adopted from `this` outside qdr::self, ...).
add_test(NAME lifetimes_check
         COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DROOT=${PROJECT_SOURCE_DIR}
                 -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/lifetimes-check
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/checks/Lifetimes.cmake)
set_tests_properties(lifetimes_check PROPERTIES TIMEOUT 300)
