# The public headers (packaging/public-headers.txt) as a game includes them: the target public_headers
# copies them into <build>/public-include/quadrillo/ with their includes of each other written from there
# ("engine/math/QdrPoint.h" becomes <quadrillo/engine/math/QdrPoint.h>), beside the umbrella
# quadrillo/Quadrillo.h, which includes every one. So a game has one name of ours on its include path,
# quadrillo/, and no header of its own can stand in for one of the engine's. The install takes that
# folder as it is; `make docs` and the public header check read it.
#
# Run with cmake -P, it is the copy: -DROOT=<source tree> -DLIST=<file of the headers, one a line>
# -DOUT=<public-include folder> -DSTAMP=<file touched when done>.

# The top directories whose headers are written from the repository root.
set(QDR_PUBLIC_TOPS core platform physkit engine catalogue run)

if(CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required(VERSION 3.25)
    file(STRINGS ${LIST} headers)
    string(REPLACE ";" "|" tops "${QDR_PUBLIC_TOPS}")
    set(umbrella "// The Quadrillo engine in one include: every public header. Generated from")
    string(APPEND umbrella " packaging/public-headers.txt.\n#pragma once\n\n")
    set(kept quadrillo/Quadrillo.h)
    foreach(header ${headers})
        file(READ ${ROOT}/${header} text)
        string(REGEX REPLACE "(^|\n)#include \"((${tops})/[^\"\n]+)\"" "\\1#include <quadrillo/\\2>" text "${text}")
        if(text MATCHES "(^|\n)#include \"([^\"\n]+)\"")
            message(FATAL_ERROR "${header} includes \"${CMAKE_MATCH_2}\", which is not written from the repository root")
        endif()
        file(WRITE ${OUT}/quadrillo/${header}.new "${text}")
        file(COPY_FILE ${OUT}/quadrillo/${header}.new ${OUT}/quadrillo/${header} ONLY_IF_DIFFERENT)
        file(REMOVE ${OUT}/quadrillo/${header}.new)
        string(APPEND umbrella "#include <quadrillo/${header}>\n")
        list(APPEND kept quadrillo/${header})
    endforeach()
    file(WRITE ${OUT}/quadrillo/Quadrillo.h.new "${umbrella}")
    file(COPY_FILE ${OUT}/quadrillo/Quadrillo.h.new ${OUT}/quadrillo/Quadrillo.h ONLY_IF_DIFFERENT)
    file(REMOVE ${OUT}/quadrillo/Quadrillo.h.new)
    # A header taken off the list leaves the folder too.
    file(GLOB_RECURSE present RELATIVE ${OUT} ${OUT}/*)
    list(REMOVE_ITEM present ${kept})
    foreach(stale ${present})
        file(REMOVE ${OUT}/${stale})
    endforeach()
    file(TOUCH ${STAMP})
    return()
endif()

set(QDR_PUBLIC_LIST ${PROJECT_SOURCE_DIR}/packaging/public-headers.txt)
set(QDR_PUBLIC_INCLUDE ${PROJECT_BINARY_DIR}/public-include)

# The list's headers, relative to the source tree, sorted.
function(qdr_public_headers out)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QDR_PUBLIC_LIST})
    file(STRINGS ${QDR_PUBLIC_LIST} lines REGEX "^[^#]")
    set(headers "")
    foreach(line ${lines})
        if(line MATCHES "/$")
            file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${line}*.h)
            if(NOT found)
                message(FATAL_ERROR "packaging/public-headers.txt: ${line} holds no header")
            endif()
            list(APPEND headers ${found})
        elseif(EXISTS ${PROJECT_SOURCE_DIR}/${line} AND line MATCHES "\\.h$")
            list(APPEND headers ${line})
        else()
            message(FATAL_ERROR "packaging/public-headers.txt: ${line} is no header of the tree")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES headers)
    list(SORT headers)
    set(${out} ${headers} PARENT_SCOPE)
endfunction()

qdr_public_headers(QDR_PUBLIC_HEADERS)
string(REPLACE ";" "\n" list_text "${QDR_PUBLIC_HEADERS}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/public-headers.list CONTENT "${list_text}\n" @ONLY)
list(TRANSFORM QDR_PUBLIC_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE public_sources)
add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/public-include.stamp
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DLIST=${PROJECT_BINARY_DIR}/public-headers.list
            -DOUT=${QDR_PUBLIC_INCLUDE} -DSTAMP=${PROJECT_BINARY_DIR}/public-include.stamp
            -P ${CMAKE_CURRENT_LIST_FILE}
    DEPENDS ${CMAKE_CURRENT_LIST_FILE} ${PROJECT_BINARY_DIR}/public-headers.list ${public_sources}
    COMMENT "Copying the public headers into public-include/"
    VERBATIM)
add_custom_target(public_headers ALL DEPENDS ${PROJECT_BINARY_DIR}/public-include.stamp)
