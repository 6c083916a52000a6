# Every dependency comes from a Debian package; nothing is vendored.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
# The web build's SDL is its static library alone (tools/web-deps).
if(NOT TARGET SDL2::SDL2 AND TARGET SDL2::SDL2-static)
    add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()
# GL's headers only (<GL/glcorearb.h>, Debian's libgl-dev, on the system include path; the web build's
# copy in its prefix): nothing links a GL or EGL library, the platform loads the entry points through SDL
# (platform/render/GLApi).
find_path(QDR_GL_HEADERS GL/glcorearb.h REQUIRED)
find_package(box2d REQUIRED CONFIG)
find_package(pugixml REQUIRED CONFIG)
find_package(nlohmann_json 3 REQUIRED CONFIG)
find_package(Freetype REQUIRED)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# Xlib's error handler only: SDL's X11 video driver raises protocol errors through it. The browser has
# no X server.
if(NOT EMSCRIPTEN)
    pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
endif()
if(BUILD_TESTING)
    find_package(GTest REQUIRED CONFIG)
endif()
if(QDR_BUILD_BENCH)
    find_package(benchmark REQUIRED CONFIG)
    # bench_mixer encodes its Ogg input at run time.
    pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
endif()
