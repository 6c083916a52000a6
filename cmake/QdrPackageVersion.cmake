# Read by cpack before it packages (CPACK_PROJECT_CONFIG_FILE), so the packages follow the commit the
# sources are at without a new configure. Where the sources are a git checkout:
# - the version is the game's with that commit after it, <version>+git<YYYYMMDD>.<HHMMSS>.<hash>, from the
#   commit's own time in UTC and its hash, so two builds of one commit agree and a later commit sorts
#   higher, the same day too; elsewhere it is the game's version alone;
# - every time in the packages is the commit's (SOURCE_DATE_EPOCH, read by CPack's DEB generator), unless
#   the environment sets one.
find_program(QDR_GIT git)
if(NOT QDR_GIT)
    return()
endif()
# The sources' own checkout, not one they lie inside of.
execute_process(COMMAND ${QDR_GIT} -C ${CPACK_QDR_SOURCE_DIR} rev-parse --show-prefix
                OUTPUT_VARIABLE prefix RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(failed OR NOT prefix STREQUAL "")
    return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0
                        ${QDR_GIT} -C ${CPACK_QDR_SOURCE_DIR} log -1 --date=format-local:%Y%m%d.%H%M%S --format=%ct,%cd,%H
                OUTPUT_VARIABLE commit RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(failed OR NOT commit MATCHES "^([0-9]+),([0-9]+\\.[0-9]+),([0-9a-f]+)$")
    return()
endif()
string(SUBSTRING ${CMAKE_MATCH_3} 0 7 hash)
set(CPACK_PACKAGE_VERSION "${CPACK_PACKAGE_VERSION}+git${CMAKE_MATCH_2}.${hash}")
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} ${CMAKE_MATCH_1})
endif()
