# The figures' SVGs under docs/figures, drawn again from the files each names, and docs/PERFORMANCE.md's
# table and the figures of docs/*.md, written again from the run the table names, give the same bytes; the
# script's plot, table and check steps on made-up files. Both need Debian's matplotlib, which
# `tools/install-deps test` installs: without it they fail, saying so.
add_test(NAME figures_check COMMAND ${QDR_PYTHON} ${PROJECT_SOURCE_DIR}/tools/figures/figures check)
add_test(NAME figures_selftest COMMAND ${QDR_PYTHON} ${PROJECT_SOURCE_DIR}/tools/figures/figures selftest
                                       ${CMAKE_CURRENT_BINARY_DIR}/figures-selftest)
