# The install and the Debian packages (tests/scripts/checks/Install.py): the staged install holds exactly
# the expected files, which the desktop's, AppStream's and man's own validators accept; examples/hello
# and examples/cavern, copied out of the tree, build against the staged engine alone and draw their sprites
# (the cavern keeps its best score over a restart); the packages are built and pass lintian and
# hardening-check, and the game from the game's package plays; a copy of the sources at another path gives
# the same packages byte for byte. In the Release test tree only: they check what ships, and they reuse
# its built libraries rather than building a tree of their own (but for the copy's, which builds only
# what the packages hold).
find_program(QDR_DESKTOP_VALIDATE desktop-file-validate)
find_program(QDR_APPSTREAMCLI appstreamcli)
find_program(QDR_MAN man)
find_program(QDR_LINTIAN lintian)
find_program(QDR_DPKG_DEB dpkg-deb)
find_program(QDR_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(QDR_HARDENING_CHECK hardening-check)
if(QDR_SANITIZE OR NOT QDR_PYTHON OR NOT TARGET zumbrivel OR NOT TARGET qdr_sdk)
    return()
endif()
set(check ${QDR_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/checks/Install.py)
set(scratch ${CMAKE_CURRENT_BINARY_DIR}/install-check)
set(stage ${scratch}/stage)
# What the checks run: the game and every library the engine's package holds.
set_property(GLOBAL APPEND PROPERTY QDR_CHECKED_PROGRAMS zumbrivel ${QDR_ENGINE_LIBRARIES} public_headers)
if(QDR_DOXYGEN)
    set_property(GLOBAL APPEND PROPERTY QDR_CHECKED_PROGRAMS docs)
endif()

add_test(NAME install_staged_files
         COMMAND ${check} stage ${CMAKE_BINARY_DIR} ${stage} ${PROJECT_SOURCE_DIR} ${CMAKE_INSTALL_LIBDIR})
set_tests_properties(install_staged_files PROPERTIES FIXTURES_SETUP qdr_staged TIMEOUT 120)

if(QDR_DESKTOP_VALIDATE AND QDR_APPSTREAMCLI AND QDR_MAN)
    add_test(NAME install_validators COMMAND ${check} validate ${stage} ${PROJECT_SOURCE_DIR})
    set_tests_properties(install_validators PROPERTIES FIXTURES_REQUIRED qdr_staged TIMEOUT 120)
endif()

# The compiler and the launcher (ccache) of this tree, so the example compiles as the tree does.
add_test(NAME install_hello_against_staged_engine
         COMMAND ${check} hello ${PROJECT_SOURCE_DIR}/examples/hello ${stage} ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND}
                 ${CMAKE_CXX_COMPILER} "${QDR_CCACHE}")
set_tests_properties(install_hello_against_staged_engine PROPERTIES FIXTURES_REQUIRED qdr_staged
                     ENVIRONMENT "${QDR_TEST_ENV}" TIMEOUT 300)
add_test(NAME install_cavern_against_staged_engine
         COMMAND ${check} cavern ${PROJECT_SOURCE_DIR}/examples/cavern ${stage} ${CMAKE_COMMAND}
                 ${CMAKE_CXX_COMPILER} "${QDR_CCACHE}")
set_tests_properties(install_cavern_against_staged_engine PROPERTIES FIXTURES_REQUIRED qdr_staged
                     ENVIRONMENT "${QDR_TEST_ENV}" TIMEOUT 300)

if(QDR_LINTIAN AND QDR_DPKG_DEB AND QDR_DPKG_SHLIBDEPS AND QDR_HARDENING_CHECK)
    add_test(NAME install_debian_packages
             COMMAND ${check} package ${CMAKE_BINARY_DIR} ${scratch}/package ${PROJECT_SOURCE_DIR}
                     ${CMAKE_INSTALL_LIBDIR} ${CMAKE_C_COMPILER})
    set_tests_properties(install_debian_packages PROPERTIES ENVIRONMENT "${QDR_TEST_ENV}" TIMEOUT 300)
endif()

# The copy is configured as this tree is, less its tests and benches, and builds with two jobs. It stays
# between runs at one path, so it rebuilds only what changed.
if(QDR_DPKG_DEB AND QDR_DPKG_SHLIBDEPS)
    set(options -G ${CMAKE_GENERATOR} -DBUILD_TESTING=OFF -DQDR_BUILD_BENCH=OFF)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
    foreach(var CMAKE_BUILD_TYPE CMAKE_C_COMPILER CMAKE_CXX_COMPILER CMAKE_C_COMPILER_LAUNCHER
            CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_FLAGS CMAKE_CXX_FLAGS CMAKE_C_FLAGS_${config}
            CMAKE_CXX_FLAGS_${config} CMAKE_EXE_LINKER_FLAGS CMAKE_INSTALL_LIBDIR QDR_ASSERTS QDR_DEB_FLAGS
            QDR_WERROR QDR_UNITY QDR_UNITY_BATCH)
        if(DEFINED CACHE{${var}})
            string(REPLACE ";" "$<SEMICOLON>" value "$CACHE{${var}}")
            list(APPEND options "-D${var}=${value}")
        endif()
    endforeach()
    add_test(NAME install_reproducible
             COMMAND ${check} reproducible ${CMAKE_BINARY_DIR} ${scratch}/reproducible ${PROJECT_SOURCE_DIR} 2
                     ${options})
    set_tests_properties(install_reproducible PROPERTIES PROCESSORS 2 TIMEOUT 1200)
endif()
