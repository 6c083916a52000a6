# Every header of the libraries compiles on its own, with its layer's command line (the compile commands
# are written in the top build directory). In slices, so that they run side by side; each slice keeps the
# record of its headers that passed in a directory of its own.
set(header_layers "")
foreach(pair core:qdr_core platform:qdr_platform physkit:physkit engine:quadrillo catalogue:quadrillo_assets
        run:quadrillo_run game:zumbrivel_game)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 layer)
    list(GET pair 1 target)
    if(TARGET ${target})
        list(APPEND header_layers ${layer})
    endif()
endforeach()
string(REPLACE ";" "\\;" header_layers "${header_layers}")
set(header_check ${CMAKE_CURRENT_SOURCE_DIR}/scripts/checks/HeadersStandAlone.cmake)
set(header_slices 6)
math(EXPR last_slice "${header_slices} - 1")
foreach(slice RANGE ${last_slice})
    add_test(NAME headers_stand_alone_${slice}
             COMMAND ${CMAKE_COMMAND} -DCOMMANDS=${CMAKE_BINARY_DIR}/compile_commands.json -DROOT=${PROJECT_SOURCE_DIR}
                     -DLAYERS=${header_layers} -DSHARD=${slice} -DSHARDS=${header_slices}
                     -DWORK=${CMAKE_CURRENT_BINARY_DIR}/headers-stand-alone/${slice} -P ${header_check})
    set_tests_properties(headers_stand_alone_${slice} PROPERTIES TIMEOUT 600)
endforeach()
add_test(NAME headers_stand_alone_selftest
         COMMAND ${CMAKE_COMMAND} -DCOMMANDS=${CMAKE_BINARY_DIR}/compile_commands.json -DROOT=${PROJECT_SOURCE_DIR}
                 -DLAYERS=core -DSELFTEST=${CMAKE_CURRENT_BINARY_DIR}/headers-stand-alone-selftest -P ${header_check})

# The headers a game gets (packaging/public-headers.txt, as the install copies them), each alone with only
# that folder, the C++ standard library and <nlohmann/json_fwd.hpp> on the include path, and the
# project's warnings as errors.
find_program(QDR_DPKG_QUERY dpkg-query)
find_path(QDR_JSON_FWD_DIR nlohmann/json_fwd.hpp)
if(TARGET public_headers AND QDR_DPKG_QUERY AND QDR_JSON_FWD_DIR)
    string(REPLACE ";" "\\;" public_flags "${QDR_WARNINGS}")
    set(public_args -DPUBLIC=${QDR_PUBLIC_INCLUDE} -DCXX=${CMAKE_CXX_COMPILER} "-DFLAGS=${public_flags}"
        -DJSON_FWD=${QDR_JSON_FWD_DIR}/nlohmann/json_fwd.hpp)
    set(public_slices 4)
    math(EXPR last_slice "${public_slices} - 1")
    foreach(slice RANGE ${last_slice})
        add_test(NAME public_headers_${slice}
                 COMMAND ${CMAKE_COMMAND} ${public_args} -DSHARD=${slice} -DSHARDS=${public_slices}
                         -DWORK=${CMAKE_CURRENT_BINARY_DIR}/public-headers/${slice} -P ${header_check})
        set_tests_properties(public_headers_${slice} PROPERTIES TIMEOUT 600)
    endforeach()
    add_test(NAME public_headers_selftest
             COMMAND ${CMAKE_COMMAND} ${public_args} -DSELFTEST=${CMAKE_CURRENT_BINARY_DIR}/public-headers-selftest
                     -P ${header_check})
endif()
