# `make package`: the two install components as Debian packages (CPack's DEB generator), written to the
# tree's top: zumbrivel_<version>_<arch>.deb (the game) and libquadrillo-dev_<version>_<arch>.deb (the
# engine for game programmers). The version and the packages' time come from the commit the sources are
# at (cmake/QdrPackageVersion.cmake, which cpack reads).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zumbrivel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/QdrPackageVersion.cmake)
set(CPACK_QDR_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PACKAGE_VENDOR Quadrillo)
set(CPACK_PACKAGE_CONTACT "Quadrillo maintainers <maintainers@quadrillo.example>")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL game dev)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME zumbrivel)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# The run-time libraries the program links, from dpkg-shlibdeps; SDL opens the GL driver (libGL, and
# libEGL for its offscreen driver and Wayland) itself at run time, so those are named here.
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "libgl1, libegl1")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
# A description's first line is the synopsis; CPack indents the lines after it.
set(CPACK_COMPONENT_GAME_DESCRIPTION "rhythm-and-dance game
Zumbrivel is a desktop rhythm-and-dance game: arrows fall down two columns
on the music's beats, and a gamepad's sticks score them as they cross the
row of boxes, while a dancer moves on the stage. The keyboard moves through
the menu; every picture, sound and piece of music is inside the program.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libquadrillo-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)
# What QuadrilloConfig.cmake finds and a program linking the static libraries needs (their records,
# cmake/QdrDependencies.cmake), and what the reference links to (cmake/QdrInstall.cmake).
get_property(QDR_DEB_DEPENDS GLOBAL PROPERTY QDR_DEB_DEPENDS)
list(JOIN QDR_DEB_DEPENDS ", " CPACK_DEBIAN_DEV_PACKAGE_DEPENDS)
set(CPACK_COMPONENT_DEV_DESCRIPTION "Quadrillo 2D game engine (development files)
Quadrillo is the 2D engine of the game Zumbrivel: states, sprites, cameras,
tilemaps, tweens, text, sound, input from keyboards and gamepads, and a
physics add-on, over its own small platform layer on SDL2 and OpenGL 3.3.

This package holds its static libraries and headers, its built-in pictures,
sounds and fonts (inside the asset library), the CMake package Quadrillo with
a function that builds a game's own assets into the game, and quadrillo.pc.")
include(CPack)

# Stripped as Debian's dh_strip strips (CPack strips, and so does `cmake --install --strip`): the
# compilers' .comment and the .note sections go too, from the program and from the static libraries.
# After every install rule of this directory, the one that installs both.
if(CMAKE_STRIP)
    install(CODE "set(qdr_strip \"${CMAKE_STRIP}\")" CODE [=[
        if(CMAKE_INSTALL_DO_STRIP)
            foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
                if(file MATCHES "\\.a$")
                    set(what --strip-debug --enable-deterministic-archives)
                elseif(file MATCHES "/bin/[^/]+$")
                    set(what "")
                else()
                    continue()
                endif()
                execute_process(COMMAND ${qdr_strip} ${what} --remove-section=.comment --remove-section=.note
                                        "$ENV{DESTDIR}${file}" COMMAND_ERROR_IS_FATAL ANY)
            endforeach()
        endif()]=] ALL_COMPONENTS)
endif()
