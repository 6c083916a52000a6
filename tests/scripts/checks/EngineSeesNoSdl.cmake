# The engine cannot reach SDL, neither by its own include nor through a platform header, and it cannot
# include a layer above it (run with cmake -P after a build):
#   -DCOMMANDS=<compile_commands.json> -DROOT=<source tree> -DWORK=<scratch dir>
# Each case is compiled with the command line of one of the engine's own sources (its include roots,
# definitions and flags), syntax only, and must end as stated: a failing case fails with its own message,
# and the control (every platform header the layers above include, together) compiles, so no platform
# header pulls SDL in.

cmake_minimum_required(VERSION 3.25)
# The messages matched below are the compiler's untranslated ones.
set(ENV{LC_ALL} C)

# The engine's compile line.
file(READ ${COMMANDS} json)
string(JSON count LENGTH "${json}")
math(EXPR last "${count} - 1")
set(command "")
foreach(i RANGE ${last})
    string(JSON file GET "${json}" ${i} file)
    # An engine source, or a unity batch of them.
    if(file MATCHES "^${ROOT}/engine/.*\\.cpp$" OR file MATCHES "/engine/CMakeFiles/quadrillo\\.dir/")
        string(JSON command GET "${json}" ${i} command)
        string(JSON directory GET "${json}" ${i} directory)
        break()
    endif()
endforeach()
if(NOT command)
    message(FATAL_ERROR "no engine source in ${COMMANDS}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/CompileFlags.cmake)
qdr_compile_flags("${command}" flags)

# Every platform header that a layer above includes.
set(used "")
foreach(layer engine catalogue game)
    file(GLOB_RECURSE sources ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
    foreach(src ${sources})
        file(STRINGS ${src} lines REGEX "^#include \"platform/[^\"]+\\.h\"")
        foreach(line ${lines})
            string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
            list(APPEND used ${header})
        endforeach()
    endforeach()
endforeach()
list(APPEND used platform/system/Application.h platform/ui/GameInputDevices.h platform/ui/KeyCodes.h)
list(REMOVE_DUPLICATES used)
list(SORT used)
set(control "")
foreach(header ${used})
    string(APPEND control "#include \"${header}\"\n")
endforeach()

# Each case: its source and what must come of it (PASS, or a pattern the compiler's message must match).
set(cases control sdl_include sdl_through_platform layer_above)
set(control_source "${control}")
set(control_expect PASS)
set(sdl_include_source "#include <SDL.h>\n")
set(sdl_include_expect "SDL\\.h: No such file or directory")
set(sdl_through_platform_source "#include \"platform/system/Application.h\"
#include \"platform/ui/GameInputDevices.h\"
#include \"platform/ui/KeyCodes.h\"
unsigned probe() { return SDL_GetTicks(); }
")
set(sdl_through_platform_expect "SDL_GetTicks[^ ]* was not declared")
set(layer_above_source "#include \"game/MainState.h\"\n")
set(layer_above_expect "game/MainState\\.h: No such file or directory")

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(failures "")
foreach(name ${cases})
    set(expected "${${name}_expect}")
    file(WRITE ${WORK}/${name}.cpp "${${name}_source}")
    execute_process(COMMAND ${flags} -fsyntax-only ${WORK}/${name}.cpp
        WORKING_DIRECTORY ${directory} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(expected STREQUAL "PASS")
        if(NOT rc EQUAL 0)
            list(APPEND failures "${name}: should compile, but:\n${out}")
        else()
            message(STATUS "${name}: compiles")
        endif()
    elseif(rc EQUAL 0)
        list(APPEND failures "${name}: compiled, but must fail with \"${expected}\"")
    elseif(NOT out MATCHES "${expected}")
        list(APPEND failures "${name}: failed for another reason than \"${expected}\":\n${out}")
    else()
        message(STATUS "${name}: fails as it must (${expected})")
    endif()
endforeach()
if(failures)
    string(REPLACE ";" "\n" text "${failures}")
    message(FATAL_ERROR "${text}")
endif()
file(REMOVE_RECURSE ${WORK})
