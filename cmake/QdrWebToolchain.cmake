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
set(_qdr_cache "${QDR_WEB_DEPS}/emcache")
if(NOT EXISTS "${_qdr_cache}/sysroot_install.stamp")
    file(REMOVE_RECURSE "${_qdr_cache}")
    file(MAKE_DIRECTORY "${QDR_WEB_DEPS}")
    execute_process(COMMAND cp -R "${QDR_EMSCRIPTEN_ROOT}/cache" "${_qdr_cache}" RESULT_VARIABLE _qdr_rc)
    if(NOT _qdr_rc EQUAL 0)
        message(FATAL_ERROR "Could not copy emscripten's cache to ${_qdr_cache}")
    endif()
    execute_process(COMMAND chmod -R u+w "${_qdr_cache}")
endif()

foreach(_qdr_tool emcc em++ emar emranlib)
    set(_qdr_wrapper "${QDR_WEB_DEPS}/bin/${_qdr_tool}")
    set(_qdr_text "#!/bin/sh\n# Written by cmake/QdrWebToolchain.cmake.\n"
                  "EM_CACHE='${_qdr_cache}' EM_FROZEN_CACHE= NODE_PATH=/usr/share/nodejs\n"
                  "export EM_CACHE EM_FROZEN_CACHE NODE_PATH\n"
                  "exec /usr/bin/${_qdr_tool} \"$@\"\n")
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
set(CMAKE_C_COMPILER "${QDR_WEB_DEPS}/bin/emcc")
set(CMAKE_CXX_COMPILER "${QDR_WEB_DEPS}/bin/em++")
set(CMAKE_AR "${QDR_WEB_DEPS}/bin/emar" CACHE FILEPATH "Emscripten ar")
set(CMAKE_RANLIB "${QDR_WEB_DEPS}/bin/emranlib" CACHE FILEPATH "Emscripten ranlib")
# The platform file asks em-config where the sysroot is; it must answer with the copy.
set(ENV{EM_CACHE} "${_qdr_cache}")
set(ENV{EM_FROZEN_CACHE} "")
set(ENV{NODE_PATH} /usr/share/nodejs)

# Configure checks and tests run the programs under node. Emscripten 3.1.6 fetches the .wasm with fetch()
# where one exists, which node's takes for a URL and fails on a file's path: node then reads it as a file.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/node --no-experimental-fetch CACHE STRING "Runs a wasm program")

include(${QDR_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# Every library of the program, ours and the dependencies alike, is compiled with threads (the asset
# loader and the decode thread run as on the desktop) and C++ exceptions (the platform reports a failed
# start by one).
set(CMAKE_C_FLAGS_INIT "-pthread")
set(CMAKE_CXX_FLAGS_INIT "-pthread -fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-pthread -fexceptions")

# The dependencies come from the prefix alone, before the sysroot (whose SDL is emscripten's own port).
list(PREPEND CMAKE_FIND_ROOT_PATH "${QDR_WEB_DEPS}/prefix")
set(ENV{PKG_CONFIG_LIBDIR} "${QDR_WEB_DEPS}/prefix/lib/pkgconfig:${QDR_WEB_DEPS}/prefix/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# Static libraries only: a package's own dependencies are linked too.
set(PKG_CONFIG_ARGN --static)
