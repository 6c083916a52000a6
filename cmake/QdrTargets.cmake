# Shared build settings for the project's own targets.

option(QDR_WERROR "Treat warnings as errors" ON)
set(QDR_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough
    -Wsuggest-override -Wnull-dereference)
# GCC's own; clang (the fuzz build) has no such options.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND QDR_WARNINGS -Wduplicated-cond -Wlogical-op)
endif()
if(QDR_WERROR)
    list(APPEND QDR_WARNINGS -Werror)
endif()
set(QDR_FP_FLAGS -ffp-contract=off -fno-fast-math)
# GCC 12 at -O2 can split off a function's cold part empty. Its zero-length unwind entry then starts where
# the next cold part does, the lookup may land on it, and an exception leaving that next part aborts in the
# unwinder instead of reaching its handler. Without the hot/cold split no cold part exists.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(QDR_CODEGEN_FLAGS -fno-reorder-blocks-and-partition)
endif()

if(QDR_SANITIZE)
    set(QDR_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
endif()

# Internal checks (core/QdrAssert.h) follow NDEBUG unless this says 1 or 0: the Release test tree keeps
# them on, so an optimised build with the slabs live still stops at a broken invariant.
set(QDR_ASSERTS "" CACHE STRING "QDR_ASSERT on (1) or off (0); empty: on where NDEBUG is not defined")
if(NOT QDR_ASSERTS STREQUAL "")
    add_compile_definitions(QDR_ASSERTS=${QDR_ASSERTS})
endif()

# Fuzz builds (tools/fuzz): every target of ours gets libFuzzer's coverage and the sanitizers, and the fuzz
# targets become libFuzzer programs. Needs a clang whose C++ library this code compiles with.
option(QDR_FUZZ "Build the fuzz targets under tools/fuzz as libFuzzer programs (clang only)" OFF)
if(QDR_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QDR_FUZZ needs clang (-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)")
    endif()
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS -std=c++20)
    check_cxx_source_compiles("#include <source_location>
        int main() { return static_cast<int>(std::source_location::current().line()); }" QDR_FUZZ_SOURCE_LOCATION)
    unset(CMAKE_REQUIRED_FLAGS)
    if(NOT QDR_FUZZ_SOURCE_LOCATION)
        message(FATAL_ERROR "QDR_FUZZ: this clang cannot compile std::source_location with its C++ library")
    endif()
    set(QDR_SANITIZE ON)
    set(QDR_SANITIZER_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
endif()

# Sized deallocation is part of C++14, yet clang up to 18 leaves it off by default, and with it the
# declarations of the sized `operator delete` (core/QdrSlab.cpp calls one).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fsized-deallocation>)
endif()

# Unity builds: a target compiles its sources in batches, so the headers they share are parsed (and their
# inline code instrumented and emitted) once per batch rather than once per file. Names local to a file
# (anonymous namespaces, statics) then share a batch with other files' names: a file whose local names
# clash with another's is listed with qdr_unity_skip in its target's CMakeLists.txt (a new clash shows as
# a "redefinition" error).
# The libraries' batches hold 24 files: in half as many batches, the headers' inline code is instrumented
# and emitted half as often, which takes a third off the engine's and the platform's compile (clang, the
# fuzz check tree). The test programs keep batches of 12 (QDR_UNITY_TEST_BATCH), in which their
# file-local fixtures were sorted out.
option(QDR_UNITY "Compile the project's targets in unity batches" ON)
set(QDR_UNITY_BATCH 24 CACHE STRING "Source files per unity batch")
set(QDR_UNITY_TEST_BATCH 12 CACHE STRING "Source files per unity batch of the test programs' own code")

# The sanitizer build links about seventy programs; lld does it in a fraction of the default linker's time.
include(CheckLinkerFlag)
if(NOT EMSCRIPTEN)
    check_linker_flag(CXX -fuse-ld=lld QDR_HAVE_LLD)
endif()

# Applies the project's flags; sanitizers go on every target of ours, including tests and benches.
function(qdr_target_defaults target)
    # Our sources are C++; the one C file is a system library compiled in (see platform/CMakeLists.txt).
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${QDR_WARNINGS}>" ${QDR_FP_FLAGS}
        ${QDR_CODEGEN_FLAGS})
    if(QDR_SANITIZE)
        target_compile_options(${target} PRIVATE ${QDR_SANITIZER_FLAGS})
        target_link_options(${target} PRIVATE ${QDR_SANITIZER_FLAGS})
    endif()
    if(QDR_HAVE_LLD)
        target_link_options(${target} PRIVATE -fuse-ld=lld)
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${QDR_UNITY} UNITY_BUILD_BATCH_SIZE ${QDR_UNITY_BATCH})
    if(QDR_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # A batch includes its sources, so GCC takes each for a header and warns of every class built on a
        # file-local type (a test fixture in an anonymous namespace), which is fine in a source file.
        target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    endif()
endfunction()

# The test and bench programs' own code. In the sanitizer build it compiles at -O0: the code under test
# (the libraries) keeps the build's optimisation and every sanitizer check stays on, while the test code,
# mostly GoogleTest's expanded assertions, compiles in half the time.
# Optimised, GCC 12's checks that run after inlining misread test code, where constants reach the code
# under test: it takes the stream buffer pointers libstdc++ reads inside `istreambuf_iterator` (the tests'
# way of reading a whole file) for possible nulls, a guarded index past the end (a case that checks the
# guard) for an access, and a literal assigned to an engine-wide string (libstdc++'s replace) for an
# overlapping copy. Those stay warnings in test code; the libraries keep them as errors.
function(qdr_test_code target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${QDR_UNITY_TEST_BATCH})
    if(QDR_SANITIZE)
        target_compile_options(${target} PRIVATE -O0)
    elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND QDR_WERROR)
        target_compile_options(${target} PRIVATE
            $<$<COMPILE_LANGUAGE:CXX>:-Wno-error=null-dereference -Wno-error=array-bounds -Wno-error=stringop-overflow
            -Wno-error=restrict>)
    endif()
endfunction()

# Leaves the named sources (relative to the calling directory) out of the unity batches.
function(qdr_unity_skip)
    list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Includes are written from the repository root ("engine/QdrG.h"), yet a target sees only its own
# directory and those of the targets it links: its include root is a directory of the build tree holding a
# single link to the source directory, so `#include "game/MainState.h"` in the engine does not compile.
function(qdr_include_root target dir scope)
    set(root ${PROJECT_BINARY_DIR}/include-roots/${dir})
    if(NOT EXISTS ${root}/${dir})
        file(MAKE_DIRECTORY ${root})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${dir} ${root}/${dir} SYMBOLIC)
    endif()
    # Installed, the public ones sit under include/quadrillo/ in the same layout, their includes written
    # <quadrillo/...> (cmake/QdrPublicHeaders.cmake).
    target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${root}>)
endfunction()

# A library made of every source below `dir` (globbed, so adding a file needs no CMake edit), or of the
# sources named after it (relative to `dir`) when two libraries share one directory.
function(qdr_library target dir)
    if(ARGN)
        list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/${dir}/ OUTPUT_VARIABLE sources)
    else()
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS
            ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c ${PROJECT_SOURCE_DIR}/${dir}/*.S)
    endif()
    if(NOT sources)
        return()
    endif()
    add_library(${target} STATIC ${sources})
    qdr_include_root(${target} ${dir} PUBLIC)
    qdr_target_defaults(${target})
    if(QDR_SANITIZE)
        target_link_options(${target} INTERFACE ${QDR_SANITIZER_FLAGS})
    endif()
endfunction()

# Small programs that show a piece of the system at work; the newest one is what `make run` starts
# until the game exists.
set_property(GLOBAL PROPERTY QDR_DEMOS "")
function(qdr_demo target)
    add_executable(${target} ${ARGN})
    qdr_target_defaults(${target})
    qdr_include_root(${target} tools PRIVATE)
    set_property(GLOBAL APPEND PROPERTY QDR_DEMOS ${target})
endfunction()

function(qdr_define_run_target)
    if(TARGET zumbrivel)
        set(what zumbrivel)
        set(banner "Running the game")
    else()
        get_property(demos GLOBAL PROPERTY QDR_DEMOS)
        if(NOT demos)
            return()
        endif()
        list(GET demos -1 what)
        set(banner "The game does not exist yet: running the newest demo, ${what}")
    endif()
    add_custom_target(run
        COMMAND ${CMAKE_COMMAND} -E echo "${banner}"
        COMMAND ${PROJECT_SOURCE_DIR}/tools/with-display $<TARGET_FILE:${what}>
        DEPENDS ${what}
        USES_TERMINAL)
endfunction()

# `check_programs`: every program of the directories whose programs the tests run or that only need to
# build (the test programs, the demos, the fuzz targets, the benches), and of the others only those a test
# runs (QDR_CHECKED_PROGRAMS: the game, for the failed-start check), so a test tree builds no more than it
# runs.
function(qdr_define_check_target)
    add_custom_target(check_programs)
    get_property(checked GLOBAL PROPERTY QDR_CHECKED_PROGRAMS)
    if(checked)
        add_dependencies(check_programs ${checked})
    endif()
    set(dirs tools/demos tools/fuzz)
    if(BUILD_TESTING)
        list(APPEND dirs tests)
    endif()
    if(QDR_BUILD_BENCH)
        list(APPEND dirs bench)
    endif()
    foreach(dir ${dirs})
        if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            continue()
        endif()
        get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR}/${dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target ${targets})
            get_target_property(type ${target} TYPE)
            if(type STREQUAL "EXECUTABLE")
                add_dependencies(check_programs ${target})
            endif()
        endforeach()
    endforeach()
endfunction()
