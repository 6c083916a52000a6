# What `cmake --install` puts where (GNUInstallDirs), in two components, one Debian package each
# (cmake/QdrPackage.cmake):
# - game: the executable, its desktop entry, icons, AppStream metadata, man page, copyright and changelog;
# - dev: the engine for game programmers: its static libraries, its public headers under include/quadrillo/
#   (packaging/public-headers.txt; a game writes <quadrillo/Quadrillo.h>, or one header as
#   <quadrillo/engine/QdrSprite.h>), the CMake package Quadrillo with the embedding function, and
#   quadrillo.pc.
# A web build (cmake/QdrWebToolchain.cmake) installs the dev component alone, for games built with
# emscripten: the libraries, the headers and the CMake package with qdr_web_page and the page's files.

# Libraries in Debian's multiarch directory, under /usr/local as under /usr: find_package and pkg-config
# search both. The web's are in lib/, where emscripten's own libraries are.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT EMSCRIPTEN AND NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR})
    set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (lib)")
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
include(QdrPublicHeaders)
include(QdrDocs)

set(QDR_APP_ID org.quadrillo.zumbrivel)
set(QDR_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(QDR_GAME_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/zumbrivel)
set(QDR_DEV_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/libquadrillo-dev)
set(QDR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quadrillo)

# Lintian's overrides, which only a Debian package wants: installed where the prefix is /usr, a
# package's, which is known only when the install runs.
function(qdr_install_lintian_overrides component package)
    set(file ${QDR_PACKAGING}/${package}.lintian-overrides)
    string(CONFIGURE [=[
        string(REGEX REPLACE "(.)/+$" "\\1" qdr_prefix "${CMAKE_INSTALL_PREFIX}")
        if(qdr_prefix STREQUAL "/usr")
            file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_DATADIR@/lintian/overrides"
                 TYPE FILE RENAME "@package@" FILES "@file@")
        endif()]=] code @ONLY)
    install(CODE "${code}" COMPONENT ${component})
endfunction()

# Debian compresses man pages and changelogs with `gzip -9n` (no name, no time, so the bytes repeat).
function(qdr_gzip source output)
    get_filename_component(dir ${output} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    execute_process(COMMAND gzip -9n -c ${source} OUTPUT_FILE ${output} COMMAND_ERROR_IS_FATAL ANY)
endfunction()
qdr_gzip(${QDR_PACKAGING}/zumbrivel.6 ${PROJECT_BINARY_DIR}/packaging/zumbrivel.6.gz)
qdr_gzip(${QDR_PACKAGING}/changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)

if(TARGET zumbrivel AND NOT EMSCRIPTEN)
    install(TARGETS zumbrivel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
    install(FILES ${QDR_PACKAGING}/${QDR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
            COMPONENT game)
    # The icon theme's layout, <N>x<N>/apps/, as tools/assets/make_art draws it.
    install(DIRECTORY ${QDR_PACKAGING}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor COMPONENT game)
    install(FILES ${QDR_PACKAGING}/${QDR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
            COMPONENT game)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/zumbrivel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
            COMPONENT game)
    install(FILES ${QDR_PACKAGING}/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
            DESTINATION ${QDR_GAME_DOCDIR} COMPONENT game)
    # The lintian findings kept, with their reasons (README, "Install").
    qdr_install_lintian_overrides(game zumbrivel)
endif()

# The engine's libraries, in link order.
set(QDR_ENGINE_LIBRARIES quadrillo_run quadrillo_assets quadrillo physkit qdr_platform qdr_core)

# Everything the install takes (`make install` and `make package` build it first).
add_custom_target(installed)
add_dependencies(installed ${QDR_ENGINE_LIBRARIES} public_headers)
if(TARGET zumbrivel)
    add_dependencies(installed zumbrivel)
endif()

# The engine. Quadrillo::quadrillo is all of it, the run call with it; its parts keep their names in the
# namespace.
add_library(qdr_sdk INTERFACE)
target_link_libraries(qdr_sdk INTERFACE quadrillo_run quadrillo quadrillo_assets)
target_compile_features(qdr_sdk INTERFACE cxx_std_20)
set_target_properties(qdr_sdk PROPERTIES EXPORT_NAME quadrillo)
if(EMSCRIPTEN)
    # The libraries are compiled with wasm threads and WebAssembly's own exceptions and longjmp: a game's
    # code and link must be too (the linker refuses to mix objects with and without shared memory, and
    # the two kinds of exceptions do not meet).
    target_compile_options(qdr_sdk INTERFACE -pthread -fwasm-exceptions -sSUPPORT_LONGJMP=wasm)
    target_link_options(qdr_sdk INTERFACE -pthread -fwasm-exceptions -sSUPPORT_LONGJMP=wasm)
endif()
set_target_properties(quadrillo PROPERTIES EXPORT_NAME engine)
set_target_properties(quadrillo_assets PROPERTIES EXPORT_NAME assets)
set_target_properties(quadrillo_run PROPERTIES EXPORT_NAME run)
set_target_properties(qdr_platform PROPERTIES EXPORT_NAME platform)
set_target_properties(qdr_core PROPERTIES EXPORT_NAME core)
install(TARGETS qdr_sdk ${QDR_ENGINE_LIBRARIES} EXPORT QuadrilloTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${QDR_PUBLIC_INCLUDE}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(EXPORT QuadrilloTargets NAMESPACE Quadrillo:: DESTINATION ${QDR_CMAKE_DIR} COMPONENT dev)
# What the libraries link, from their records (cmake/QdrDependencies.cmake): the CMake package finds it;
# quadrillo.pc names it for a static link (`pkg-config --static`), as the libraries are static.
get_property(QDR_CONFIG_DEPENDENCIES GLOBAL PROPERTY QDR_CONFIG_DEPENDENCIES)
get_property(QDR_PC_REQUIRES GLOBAL PROPERTY QDR_PC_REQUIRES)
get_property(QDR_PC_LIBS GLOBAL PROPERTY QDR_PC_LIBS)
list(JOIN QDR_PC_REQUIRES " " QDR_PC_REQUIRES)
list(JOIN QDR_PC_LIBS " " QDR_PC_LIBS)
list(TRANSFORM QDR_ENGINE_LIBRARIES PREPEND -l OUTPUT_VARIABLE QDR_PC_ENGINE_LIBS)
list(JOIN QDR_PC_ENGINE_LIBS " " QDR_PC_ENGINE_LIBS)
configure_package_config_file(${QDR_PACKAGING}/QuadrilloConfig.cmake.in
    ${PROJECT_BINARY_DIR}/packaging/QuadrilloConfig.cmake INSTALL_DESTINATION ${QDR_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/QuadrilloConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/packaging/QuadrilloConfig.cmake
              ${PROJECT_BINARY_DIR}/packaging/QuadrilloConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/QdrEmbed.cmake ${PROJECT_SOURCE_DIR}/cmake/QdrEmbedGenerate.cmake
        DESTINATION ${QDR_CMAKE_DIR} COMPONENT dev)
# A game's web build (qdr_web_page): the module with its page and scripts, and the C++20 headers the web's
# C++ library lacks.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/QdrWeb.cmake DESTINATION ${QDR_CMAKE_DIR} COMPONENT dev)
# The test programs' page and environment are the tree's own.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/cmake/web DESTINATION ${QDR_CMAKE_DIR} COMPONENT dev
        PATTERN test-* EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/web/compat
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quadrillo/platform/web COMPONENT dev)
# The engine's resource table, listed: qdr_embed_files checks a game's tables against it.
get_property(QDR_ENGINE_RESOURCES GLOBAL PROPERTY QDR_ENGINE_RESOURCES)
install(FILES ${QDR_ENGINE_RESOURCES} DESTINATION ${QDR_CMAKE_DIR} RENAME QdrEngineResources.txt
        COMPONENT dev)
# quadrillo.pc names its prefix as the install has it, normalised: pkg-config prints paths as they are
# written, so a prefix relative to the file would come out as <libdir>/pkgconfig/../../../include. The
# prefix (`cmake --install --prefix`, CPack's /usr) is known only when the install runs, so the rest is
# filled in now and the prefix then.
set(QDR_PC_PREFIX "@QDR_PC_PREFIX@")
configure_file(${QDR_PACKAGING}/quadrillo.pc.in ${PROJECT_BINARY_DIR}/packaging/quadrillo.pc.in @ONLY)
string(CONFIGURE [[
    cmake_path(SET QDR_PC_PREFIX NORMALIZE "${CMAKE_INSTALL_PREFIX}")
    if(QDR_PC_PREFIX MATCHES "^(.+)/$")
        set(QDR_PC_PREFIX "${CMAKE_MATCH_1}")
    endif()
    # One file for each place installed to, so that installs beside each other do not share it.
    string(MD5 QDR_PC_WHERE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    set(QDR_PC_FILE "@PROJECT_BINARY_DIR@/packaging/installed/${QDR_PC_WHERE}/quadrillo.pc")
    configure_file("@PROJECT_BINARY_DIR@/packaging/quadrillo.pc.in" "${QDR_PC_FILE}" @ONLY)
    file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_LIBDIR@/pkgconfig" TYPE FILE
         FILES "${QDR_PC_FILE}")
]] QDR_PC_INSTALL @ONLY)
# Not for the web: its flags would lack the threads' (a web game builds with the CMake package).
if(NOT EMSCRIPTEN)
    install(CODE "${QDR_PC_INSTALL}" COMPONENT dev)
endif()
install(FILES ${QDR_PACKAGING}/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${QDR_DEV_DOCDIR} COMPONENT dev)
# The API reference and the examples, where Debian keeps a package's documentation. The reference's
# jQuery is Debian's (libjs-jquery), as Debian's own Doxygen output has it, not a copy of its own. The
# web install leaves the reference to the desktop's, which is the same.
if(QDR_DOXYGEN AND NOT EMSCRIPTEN)
    add_dependencies(installed docs)
    set_property(GLOBAL APPEND PROPERTY QDR_DEB_DEPENDS libjs-jquery)
    install(DIRECTORY ${QDR_DOCS_DIR}/html/ DESTINATION ${QDR_DEV_DOCDIR}/reference COMPONENT dev
            PATTERN jquery.js EXCLUDE)
    string(CONFIGURE [[
        set(QDR_REFERENCE "${CMAKE_INSTALL_PREFIX}/@QDR_DEV_DOCDIR@/reference")
        file(RELATIVE_PATH QDR_JQUERY "${QDR_REFERENCE}" /usr/share/javascript/jquery/jquery.js)
        message(STATUS "Installing: $ENV{DESTDIR}${QDR_REFERENCE}/jquery.js -> ${QDR_JQUERY}")
        file(CREATE_LINK "${QDR_JQUERY}" "$ENV{DESTDIR}${QDR_REFERENCE}/jquery.js" SYMBOLIC)
    ]] QDR_JQUERY_LINK @ONLY)
    install(CODE "${QDR_JQUERY_LINK}" COMPONENT dev)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${QDR_DEV_DOCDIR}/examples COMPONENT dev
        PATTERN build EXCLUDE PATTERN __pycache__ EXCLUDE)
if(NOT EMSCRIPTEN)
    qdr_install_lintian_overrides(dev libquadrillo-dev)
endif()
