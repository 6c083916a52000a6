# The API reference (cmake/QdrDocs.cmake): Doxygen over the public headers warns of nothing and every
# public class has a brief, with the check's self-test beside it. Doxygen takes about 3 s over the
# headers. It reads only sources, so it runs in the sanitizer tree alone.
if(NOT QDR_PYTHON OR NOT QDR_DOXYGEN OR NOT TARGET public_headers)
    return()
endif()
set(check ${QDR_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/checks/Reference.py)
add_test(NAME reference_check COMMAND ${check} ${QDR_DOXYGEN} ${PROJECT_BINARY_DIR}/Doxyfile
                                      ${CMAKE_CURRENT_BINARY_DIR}/reference-check)
add_test(NAME reference_check_selftest
         COMMAND ${check} --selftest ${QDR_DOXYGEN} ${CMAKE_CURRENT_BINARY_DIR}/reference-check-selftest)
set_tests_properties(reference_check reference_check_selftest PROPERTIES TIMEOUT 120)
