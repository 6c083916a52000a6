# Every repository path that README.md and docs/*.md name in backticks, and every relative link, exists.
if(QDR_PYTHON)
    add_test(NAME doc_paths_check
             COMMAND ${QDR_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/checks/doc_paths.py ${PROJECT_SOURCE_DIR})
    add_test(NAME doc_paths_check_selftest
             COMMAND ${QDR_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/checks/doc_paths.py --selftest
                     ${CMAKE_CURRENT_BINARY_DIR}/doc-paths-selftest)
endif()
