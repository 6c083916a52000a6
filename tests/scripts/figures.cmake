# The figures' SVGs under docs/figures, drawn again from the files each names, and docs/PERFORMANCE.md's
# table, written again from the run it names, give the same bytes; the script's plot, table and check steps
# on made-up files. Registered where Debian's matplotlib is.
if(QDR_PYTHON)
    execute_process(COMMAND ${QDR_PYTHON} -c "import matplotlib" RESULT_VARIABLE no_matplotlib OUTPUT_QUIET
                    ERROR_QUIET)
    if(no_matplotlib EQUAL 0)
        add_test(NAME figures_check COMMAND ${QDR_PYTHON} ${PROJECT_SOURCE_DIR}/tools/figures/figures check)
        add_test(NAME figures_selftest COMMAND ${QDR_PYTHON} ${PROJECT_SOURCE_DIR}/tools/figures/figures selftest
                                               ${CMAKE_CURRENT_BINARY_DIR}/figures-selftest)
    endif()
endif()
