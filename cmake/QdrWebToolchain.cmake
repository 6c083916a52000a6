# The web build's toolchain: Debian's emscripten, the libraries built for it from Debian's source packages
# (tools/web-deps, into QDR_WEB_DEPS/prefix), wasm threads and WebGL 2.
#
#   cmake -S . -B build/web -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/QdrWebToolchain.cmake
#
# QDR_WEB_DEPS (a cache variable or the environment) is the dependencies' tree, by default build/web-deps
# of this repository. Debian's emscripten keeps its cache read-only under /usr/share: the compilers here
# work with a writable copy inside that tree, so that the library variants it lacks can be built.
# Its JavaScript tools load their modules from Debian's node folder, which another `node` first on PATH
# would not search: the compiler wrappers below set both, so a build started by hand works the same.

if(NOT QDR_WEB_DEPS)
    if(DEFINED ENV{QDR_WEB_DEPS})
        set(QDR_WEB_DEPS "$ENV{QDR_WEB_DEPS}")
    else()
        get_filename_component(QDR_WEB_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build/web-deps" ABSOLUTE)
    endif()
endif()
set(QDR_WEB_DEPS "${QDR_WEB_DEPS}" CACHE PATH "The web build's dependency tree (tools/web-deps)")
# try_compile projects read this file again and need the same tree.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QDR_WEB_DEPS)

set(QDR_EMSCRIPTEN_ROOT /usr/share/emscripten)
# Debian's LLVM 16 rather than the clang 14 its emscripten comes with: clang 14's WebAssembly exceptions
# address the unwinder's landing-pad context as a plain global where emscripten's libunwind makes it
# thread_local, so with threads no typed catch matched. Emscripten finds clang, wasm-ld, llvm-ar and
# llvm-nm in this one folder (EM_LLVM_ROOT), under their plain names.
set(QDR_WEB_LLVM_VERSION 16)
set(QDR_WEB_LLVM_ROOT /usr/lib/llvm-${QDR_WEB_LLVM_VERSION}/bin)
set(_qdr_cache "${QDR_WEB_DEPS}/emcache")

foreach(_qdr_tool emcc em++ emar emranlib embuilder)
    set(_qdr_wrapper "${QDR_WEB_DEPS}/bin/${_qdr_tool}")
    set(_qdr_text "#!/bin/sh\n# Written by cmake/QdrWebToolchain.cmake.\n"
                  "EM_CACHE='${_qdr_cache}' EM_FROZEN_CACHE= NODE_PATH=/usr/share/nodejs\n"
                  "EM_LLVM_ROOT='${QDR_WEB_LLVM_ROOT}' EM_LLVM_ADD_VERSION= EM_CLANG_ADD_VERSION=\n"
                  "export EM_CACHE EM_FROZEN_CACHE NODE_PATH EM_LLVM_ROOT EM_LLVM_ADD_VERSION EM_CLANG_ADD_VERSION\n"
                  "exec \"\${EMSDK_PYTHON:-python3}\" '${CMAKE_CURRENT_LIST_DIR}/web/emscripten.py' "
                  "'${QDR_EMSCRIPTEN_ROOT}' ${QDR_WEB_LLVM_VERSION} ${_qdr_tool} \"$@\"\n")
    string(CONCAT _qdr_text ${_qdr_text})
    if(EXISTS "${_qdr_wrapper}")
        file(READ "${_qdr_wrapper}" _qdr_old)
    else()
        set(_qdr_old "")
    endif()
    if(NOT _qdr_old STREQUAL _qdr_text)
        file(WRITE "${_qdr_wrapper}" "${_qdr_text}")
        file(CHMOD "${_qdr_wrapper}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
             WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()

# Debian keeps emscripten's cache read-only, its libraries built by clang 14 and with JavaScript
# exceptions: the cache here starts empty, and emscripten builds each system library a program links
# into it once, with the LLVM above. A cache made by another LLVM goes here, before any compiler runs:
# emscripten would clear it itself, but then its compilers running side by side clear each other's work.
set(_qdr_cache_key "${QDR_WEB_LLVM_ROOT}")
set(_qdr_cache_old "")
if(EXISTS "${_qdr_cache}/qdr-llvm.txt")
    file(READ "${_qdr_cache}/qdr-llvm.txt" _qdr_cache_old)
endif()
if(NOT _qdr_cache_old STREQUAL _qdr_cache_key OR NOT EXISTS "${_qdr_cache}/sysroot_install.stamp")
    file(REMOVE_RECURSE "${_qdr_cache}")
    execute_process(COMMAND "${QDR_WEB_DEPS}/bin/embuilder" build sysroot RESULT_VARIABLE _qdr_rc
                    OUTPUT_QUIET)
    if(NOT _qdr_rc EQUAL 0)
        message(FATAL_ERROR "Could not make emscripten's cache in ${_qdr_cache}")
    endif()
    file(WRITE "${_qdr_cache}/qdr-llvm.txt" "${_qdr_cache_key}")
endif()
set(CMAKE_C_COMPILER "${QDR_WEB_DEPS}/bin/emcc")
set(CMAKE_CXX_COMPILER "${QDR_WEB_DEPS}/bin/em++")
set(CMAKE_AR "${QDR_WEB_DEPS}/bin/emar" CACHE FILEPATH "Emscripten ar")
set(CMAKE_RANLIB "${QDR_WEB_DEPS}/bin/emranlib" CACHE FILEPATH "Emscripten ranlib")
# The platform file asks em-config where the sysroot is; it must answer with the copy.
set(ENV{EM_CACHE} "${_qdr_cache}")
set(ENV{EM_FROZEN_CACHE} "")
set(ENV{NODE_PATH} /usr/share/nodejs)
set(ENV{EM_LLVM_ROOT} "${QDR_WEB_LLVM_ROOT}")
set(ENV{EM_LLVM_ADD_VERSION} "")
set(ENV{EM_CLANG_ADD_VERSION} "")

# Configure checks and tests run the programs under node. Emscripten 3.1.6 fetches the .wasm with fetch()
# where one exists, which node's takes for a URL and fails on a file's path: node then reads it as a file.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/node --no-experimental-fetch CACHE STRING "Runs a wasm program")

include(${QDR_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# Every library of the program, ours and the dependencies alike, is compiled with threads (the asset
# loader and the decode thread run as on the desktop), C++ exceptions (the platform reports a failed
# start by one) and setjmp/longjmp (FreeType's error path), both as WebAssembly's own exceptions: the
# JavaScript ones emscripten has otherwise send every call that may throw through a JavaScript
# trampoline, the largest cost of a frame in the page.
set(QDR_WEB_EH_FLAGS "-fwasm-exceptions -sSUPPORT_LONGJMP=wasm")
set(CMAKE_C_FLAGS_INIT "-pthread ${QDR_WEB_EH_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "-pthread ${QDR_WEB_EH_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-pthread ${QDR_WEB_EH_FLAGS}")

# The dependencies come from the prefix alone, before the sysroot (whose SDL is emscripten's own port).
list(PREPEND CMAKE_FIND_ROOT_PATH "${QDR_WEB_DEPS}/prefix")
set(ENV{PKG_CONFIG_LIBDIR} "${QDR_WEB_DEPS}/prefix/lib/pkgconfig:${QDR_WEB_DEPS}/prefix/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# Static libraries only: a package's own dependencies are linked too.
set(PKG_CONFIG_ARGN --static)
