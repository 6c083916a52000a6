# Every dependency comes from a Debian package; nothing is vendored. Each library the engine's libraries
# link is recorded once, here, with how the build finds it and what a game linking the installed engine
# needs of it. From these records cmake/QdrInstall.cmake writes the CMake package's find_dependency lines
# (packaging/QuadrilloConfig.cmake.in) and quadrillo.pc's Requires.private and Libs.private, and
# cmake/QdrPackage.cmake the -dev package's Depends:
#
#   qdr_dependency(<NAME>
#       [FIND <find_package arguments> | PKG <pkg-config modules>]  how it is found (neither: the toolchain's)
#       [PC <pkg-config module>]                                     in quadrillo.pc's Requires.private
#       [LIBS <link flags>]                                          in quadrillo.pc's Libs.private
#       [DEB <Debian package>])                                      in the -dev package's Depends
#
# PKG makes the imported target PkgConfig::<NAME>, in this build as in the CMake package.
find_package(PkgConfig REQUIRED)
set_property(GLOBAL PROPERTY QDR_CONFIG_DEPENDENCIES "")
set_property(GLOBAL PROPERTY QDR_PC_REQUIRES "")
set_property(GLOBAL PROPERTY QDR_PC_LIBS "")
set_property(GLOBAL PROPERTY QDR_DEB_DEPENDS "")

# A macro, so that what find_package and pkg_check_modules set stays in the caller's scope.
macro(qdr_dependency name)
    cmake_parse_arguments(_qdr_dep "" "PC;DEB" "FIND;PKG;LIBS" ${ARGN})
    if(_qdr_dep_FIND)
        find_package(${_qdr_dep_FIND} REQUIRED)
        string(REPLACE ";" " " _qdr_dep_args "${_qdr_dep_FIND}")
        set_property(GLOBAL APPEND_STRING PROPERTY QDR_CONFIG_DEPENDENCIES
                     "find_dependency(${_qdr_dep_args})\n")
    elseif(_qdr_dep_PKG)
        pkg_check_modules(${name} REQUIRED IMPORTED_TARGET ${_qdr_dep_PKG})
        get_property(_qdr_dep_lines GLOBAL PROPERTY QDR_CONFIG_DEPENDENCIES)
        if(NOT _qdr_dep_lines MATCHES "find_dependency\\(PkgConfig\\)")
            set_property(GLOBAL APPEND_STRING PROPERTY QDR_CONFIG_DEPENDENCIES "find_dependency(PkgConfig)\n")
        endif()
        string(REPLACE ";" " " _qdr_dep_args "${_qdr_dep_PKG}")
        set_property(GLOBAL APPEND_STRING PROPERTY QDR_CONFIG_DEPENDENCIES
                     "pkg_check_modules(${name} REQUIRED QUIET IMPORTED_TARGET ${_qdr_dep_args})\n")
    endif()
    set_property(GLOBAL APPEND PROPERTY QDR_PC_REQUIRES ${_qdr_dep_PC})
    set_property(GLOBAL APPEND PROPERTY QDR_PC_LIBS ${_qdr_dep_LIBS})
    set_property(GLOBAL APPEND PROPERTY QDR_DEB_DEPENDS ${_qdr_dep_DEB})
endmacro()

qdr_dependency(Threads FIND Threads LIBS -lpthread)
if(CMAKE_DL_LIBS)
    qdr_dependency(dl LIBS -l${CMAKE_DL_LIBS})
endif()
qdr_dependency(SDL2 FIND SDL2 CONFIG PC sdl2 DEB libsdl2-dev)
# The web build's SDL is its static library alone (tools/web-deps).
if(NOT TARGET SDL2::SDL2 AND TARGET SDL2::SDL2-static)
    add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()
qdr_dependency(box2d FIND box2d CONFIG PC box2d DEB libbox2d-dev)
qdr_dependency(pugixml FIND pugixml CONFIG PC pugixml DEB libpugixml-dev)
# The save slot's values are its JSON values: the public headers include its json_fwd.hpp.
qdr_dependency(nlohmann_json FIND nlohmann_json 3 CONFIG PC nlohmann_json DEB nlohmann-json3-dev)
qdr_dependency(Freetype FIND Freetype PC freetype2 DEB libfreetype-dev)
qdr_dependency(VORBISFILE PKG vorbisfile PC vorbisfile DEB libvorbis-dev)
# Xlib's error handler only: SDL's X11 video driver raises protocol errors through it. The browser has
# no X server.
if(NOT EMSCRIPTEN)
    qdr_dependency(X11 PKG x11 PC x11 DEB libx11-dev)
endif()

# For the build alone; a game on the installed engine needs none of these.
# GL's headers (<GL/glcorearb.h>, Debian's libgl-dev, on the system include path; the web build's copy in
# its prefix): nothing links a GL or EGL library, the platform loads the entry points through SDL
# (platform/render/GLApi), and no public header includes them.
find_path(QDR_GL_HEADERS GL/glcorearb.h REQUIRED)
# stb's image decoder, compiled into the platform.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
if(BUILD_TESTING)
    find_package(GTest REQUIRED CONFIG)
endif()
if(QDR_BUILD_BENCH)
    find_package(benchmark REQUIRED CONFIG)
    # bench_mixer encodes its Ogg input at run time.
    pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
endif()
