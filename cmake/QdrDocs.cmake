# The API reference (`make docs`, target docs): Doxygen over the public headers as a game includes them
# (public-include/, cmake/QdrPublicHeaders.cmake) with the guide as its first page, into QDR_DOCS_DIR:
# html/, which the -dev package installs, and xml/, which `ctest -R reference_check` reads. Every public
# class has a brief and Doxygen warns of nothing (a warning fails the run).
find_program(QDR_DOXYGEN doxygen)
set(QDR_DOCS_DIR ${PROJECT_BINARY_DIR}/docs CACHE PATH "Where the API reference is written")
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/GUIDE.md)
    set(QDR_DOCS_MAINPAGE ${PROJECT_SOURCE_DIR}/docs/GUIDE.md)
else()
    set(QDR_DOCS_MAINPAGE ${PROJECT_BINARY_DIR}/reference-main.md)
    file(CONFIGURE OUTPUT ${QDR_DOCS_MAINPAGE} CONTENT [[
# Quadrillo

A 2D game engine in C++20 over SDL2 and OpenGL 3.3. A game includes `<quadrillo/Quadrillo.h>`, which
brings every class listed here; each header may also be included by its path under `quadrillo/`.
]])
endif()
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${PROJECT_BINARY_DIR}/Doxyfile @ONLY)

if(QDR_DOXYGEN)
    add_custom_command(
        OUTPUT ${QDR_DOCS_DIR}/html/index.html
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${QDR_DOCS_DIR}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${QDR_DOCS_DIR}
        COMMAND ${QDR_DOXYGEN} ${PROJECT_BINARY_DIR}/Doxyfile
        DEPENDS ${PROJECT_BINARY_DIR}/public-include.stamp ${PROJECT_BINARY_DIR}/Doxyfile ${QDR_DOCS_MAINPAGE}
        COMMENT "Writing the API reference into ${QDR_DOCS_DIR}"
        VERBATIM)
    add_custom_target(docs DEPENDS ${QDR_DOCS_DIR}/html/index.html)
else()
    add_custom_target(docs COMMAND ${CMAKE_COMMAND} -E echo "doxygen is missing: tools/install-deps package"
                      COMMAND ${CMAKE_COMMAND} -E false)
endif()
