# Build settings of the tree the Debian packages come from.

# QDR_DEB_FLAGS (the Makefile's Release trees): the hardening flags dpkg-buildflags gives every Debian
# package, and no path of the source or build tree in what is built, as Debian builds a package.
option(QDR_DEB_FLAGS "Build with dpkg-buildflags' hardening flags and no build path in the output" OFF)
if(NOT QDR_DEB_FLAGS)
    return()
endif()

find_program(QDR_DPKG_BUILDFLAGS dpkg-buildflags)
if(QDR_DPKG_BUILDFLAGS)
    # hardening=+all adds bindnow (and PIE where the compiler does not build it already).
    foreach(var CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all $ENV{DEB_BUILD_MAINT_OPTIONS}"
                    ${QDR_DPKG_BUILDFLAGS} --get ${var}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        # The tree's own optimisation holds, without debug information, and its path maps below replace
        # the one of the directory cmake ran in.
        list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*|f(file|debug|macro)-prefix-map=.*)$")
        set(qdr_${var} ${flags})
    endforeach()
else()
    set(qdr_CFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
    set(qdr_CXXFLAGS ${qdr_CFLAGS})
    set(qdr_CPPFLAGS -Wdate-time -D_FORTIFY_SOURCE=2)
    set(qdr_LDFLAGS -Wl,-z,relro -Wl,-z,now)
endif()
# Control-flow protection, which dpkg-buildflags gives on x86 from Debian 13 on.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fcf-protection QDR_HAVE_CF_PROTECTION)
if(QDR_HAVE_CF_PROTECTION AND NOT qdr_CXXFLAGS MATCHES "-fcf-protection")
    list(APPEND qdr_CFLAGS -fcf-protection)
    list(APPEND qdr_CXXFLAGS -fcf-protection)
endif()
foreach(var CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
    list(JOIN qdr_${var} " " flags)
    message(STATUS "Debian build flags: ${var} ${flags}")
endforeach()

add_compile_options("$<$<COMPILE_LANGUAGE:C>:${qdr_CFLAGS}>" "$<$<COMPILE_LANGUAGE:CXX>:${qdr_CXXFLAGS}>"
                    "$<$<COMPILE_LANGUAGE:C,CXX>:${qdr_CPPFLAGS}>")
# Position-independent programs: the compilers' default on Debian, asked for here wherever they are not.
add_compile_options(-fPIE)
add_link_options(${qdr_LDFLAGS} -pie)
# Static libraries record no time, owner or mode of their members (ar's deterministic mode, Debian's
# default), so a library's bytes repeat.
foreach(lang C CXX ASM)
    set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
endforeach()
# __FILE__, std::source_location and any debug information name files relative to the tree; when the build
# tree lies inside the source tree, its own map (the later, which GCC prefers) names its files.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
