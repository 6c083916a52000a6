# Every header of the libraries compiles on its own. The builds compile in unity batches with precompiled
# headers, so they cannot show that a header includes what it uses: here each header is included alone by
# an otherwise empty source and compiled, syntax only, with the command line of one of its layer's own
# sources (include roots, definitions and flags, without the precompiled header). Run with cmake -P after
# a build:
#   -DCOMMANDS=<compile_commands.json> -DROOT=<source tree> -DLAYERS=<top directories> -DWORK=<dir>
#   [-DSHARD=<i> -DSHARDS=<n>]: only the i-th of n slices of the headers (from 0), so that the slices run
#   side by side as separate tests.
# Or, for the headers a game gets, every header of a public include folder on its own, with nothing but
# that folder, the C++ standard library (the compiler's own folders and the C library's headers, from
# Debian's libc6-dev and linux-libc-dev) and <nlohmann/json_fwd.hpp> on the include path: no SDL, GL,
# Vorbis, FreeType, Box2D or pugixml header and no header of the tree left out of the folder can be found:
#   -DPUBLIC=<folder> -DCXX=<compiler> -DFLAGS=<warning flags> -DJSON_FWD=<nlohmann/json_fwd.hpp>
#   -DWORK=<dir> [-DSHARD=<i> -DSHARDS=<n>]
# A header whose preprocessed text and command line are those of its last pass is not compiled again
# (the result cannot differ): WORK keeps one record per header that passed.
# -DSELFTEST=<dir> checks the check instead: with core's command line, a header that includes what it
# uses passes, and one that leans on an include it lacks, or on a type it only declares, fails; with
# -DPUBLIC, a header of the standard library and json_fwd.hpp passes, and one that includes any of the
# libraries above, the whole of nlohmann/json.hpp or a header missing from the folder fails.

cmake_minimum_required(VERSION 3.25)
set(ENV{LC_ALL} C)
if(NOT DEFINED SHARDS)
    set(SHARDS 1)
    set(SHARD 0)
endif()

if(DEFINED PUBLIC)
    include(${CMAKE_CURRENT_LIST_DIR}/PublicIncludePath.cmake)
    if(DEFINED SELFTEST)
        file(REMOVE_RECURSE ${SELFTEST})
        set(WORK ${SELFTEST}/work)
    endif()
    # The folder's headers all lie under one directory, quadrillo/, which stands for a layer here.
    set(LAYERS quadrillo)
    set(directory_quadrillo ${WORK})
    set(PUBLIC_ROOT ${PUBLIC})
    if(DEFINED SELFTEST)
        set(PUBLIC_ROOT ${SELFTEST}/include)
    endif()
    qdr_public_include_path(${CXX} ${JSON_FWD} ${WORK} path)
    set(flags_quadrillo ${CXX} -std=c++20 ${FLAGS} -I${PUBLIC_ROOT} ${path})
    set(headers "")
    if(NOT DEFINED SELFTEST)
        file(GLOB_RECURSE headers RELATIVE ${PUBLIC} ${PUBLIC}/*.h)
    endif()
else()
    # Each layer's compile line: one of its C++ sources, or a unity batch of them.
    file(READ ${COMMANDS} json)
    string(JSON count LENGTH "${json}")
    math(EXPR last "${count} - 1")
    set(missing ${LAYERS})
    foreach(i RANGE ${last})
        if(NOT missing)
            break()
        endif()
        string(JSON file GET "${json}" ${i} file)
        foreach(layer ${missing})
            if(file MATCHES "^${ROOT}/${layer}/.*\\.cpp$" OR file MATCHES "/${layer}/CMakeFiles/[^/]+\\.dir/Unity/")
                string(JSON command_${layer} GET "${json}" ${i} command)
                string(JSON directory_${layer} GET "${json}" ${i} directory)
                list(REMOVE_ITEM missing ${layer})
            endif()
        endforeach()
    endforeach()
    if(missing)
        message(FATAL_ERROR "no source of ${missing} in ${COMMANDS}")
    endif()
    include(${CMAKE_CURRENT_LIST_DIR}/CompileFlags.cmake)
    foreach(layer ${LAYERS})
        qdr_compile_flags("${command_${layer}}" flags_${layer})
    endforeach()

    set(headers "")
    foreach(layer ${LAYERS})
        file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${layer}/*.h)
        list(APPEND headers ${found})
    endforeach()
endif()
list(SORT headers)
if(DEFINED SELFTEST AND DEFINED PUBLIC)
    set(dir ${SELFTEST}/include/quadrillo/selftest)
    set(good quadrillo/selftest/StandardAndJsonFwd.h)
    file(WRITE ${SELFTEST}/include/${good} "#pragma once\n#include <nlohmann/json_fwd.hpp>\n#include <cmath>\n"
         "#include <functional>\n#include <string>\n#include <thread>\n"
         "inline std::string name(const nlohmann::json*) { return std::to_string(std::sqrt(2.0)); }\n")
    set(bad "")
    foreach(pair Sdl:SDL.h Gl:GL/glcorearb.h WholeJson:nlohmann/json.hpp Box2d:box2d/box2d.h Pugixml:pugixml.hpp
            Vorbis:vorbis/vorbisfile.h FreeType:ft2build.h LeftOut:quadrillo/platform/render/GLApi.h)
        string(REPLACE ":" ";" pair "${pair}")
        list(GET pair 0 what)
        list(GET pair 1 include)
        file(WRITE ${dir}/Includes${what}.h "#pragma once\n#include <${include}>\n")
        list(APPEND bad quadrillo/selftest/Includes${what}.h)
    endforeach()
    list(SORT bad)
    set(headers ${good} ${bad})
    set(SHARDS 1)
    set(SHARD 0)
elseif(DEFINED SELFTEST)
    file(REMOVE_RECURSE ${SELFTEST})
    set(WORK ${SELFTEST}/work)
    set(good core/selftest/IncludesItsOwn.h)
    set(bad core/selftest/LacksAnInclude.h core/selftest/HoldsADeclaredType.h)
    file(WRITE ${SELFTEST}/${good} "#pragma once\n#include <string>\ninline std::string name() { return \"a\"; }\n")
    file(WRITE ${SELFTEST}/core/selftest/LacksAnInclude.h
         "#pragma once\ninline std::string name() { return \"a\"; }\n")
    # A member Ref of a type only declared, with an inline constructor that may have to destroy it.
    file(WRITE ${SELFTEST}/core/selftest/HoldsADeclaredType.h
         "#pragma once\n#include \"core/Ref.h\"\nclass Later;\nclass Holder {\npublic:\n    Holder() {}\n    qdr::Ref<Later> later;\n};\n")
    set(headers ${good} ${bad})
    list(INSERT flags_core 1 -I${SELFTEST})
    set(SHARDS 1)
    set(SHARD 0)
endif()

file(MAKE_DIRECTORY ${WORK})
set(failures "")
set(failed 0)
set(failed_headers "")
set(checked 0)
set(compiled 0)
set(index 0)
foreach(header ${headers})
    math(EXPR slice "${index} % ${SHARDS}")
    math(EXPR index "${index} + 1")
    if(NOT slice EQUAL SHARD)
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    string(REGEX REPLACE "/.*" "" layer "${header}")
    set(flags "${flags_${layer}}")
    string(MAKE_C_IDENTIFIER "${header}" name)
    set(source ${WORK}/${name}.cpp)
    set(record ${WORK}/${name}.passed)
    file(WRITE ${source} "#include \"${header}\"\n")
    # Preprocessing costs a tenth of the compile.
    execute_process(COMMAND ${flags} -E -o ${WORK}/${name}.ii ${source}
        WORKING_DIRECTORY ${directory_${layer}} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    set(key "")
    if(rc EQUAL 0)
        file(SHA256 ${WORK}/${name}.ii text)
        string(SHA256 key "${flags}\n${text}")
    endif()
    file(REMOVE ${WORK}/${name}.ii)
    if(key AND EXISTS ${record})
        file(READ ${record} passed)
        if(passed STREQUAL key)
            continue()
        endif()
    endif()
    file(REMOVE ${record})
    math(EXPR compiled "${compiled} + 1")
    execute_process(COMMAND ${flags} -fsyntax-only ${source}
        WORKING_DIRECTORY ${directory_${layer}} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(rc EQUAL 0)
        if(key)
            file(WRITE ${record} "${key}")
        endif()
    else()
        message("${header} does not compile on its own:\n${out}")
        list(APPEND failed_headers ${header})
        string(APPEND failures "\n    ${header}")
        math(EXPR failed "${failed} + 1")
    endif()
endforeach()
if(DEFINED SELFTEST)
    if(NOT "${failed_headers}" STREQUAL "${bad}")
        message(FATAL_ERROR "selftest: expected exactly ${bad} to fail, but these failed: ${failed_headers}")
    endif()
    message(STATUS "selftest: the headers that do not stand alone fail, the other passes")
    file(REMOVE_RECURSE ${SELFTEST})
    return()
endif()
if(failed GREATER 0)
    message(FATAL_ERROR "${failed} of ${checked} headers do not compile on their own:${failures}")
endif()
message(STATUS "${checked} headers compile on their own (${compiled} compiled, the rest unchanged since they passed)")
