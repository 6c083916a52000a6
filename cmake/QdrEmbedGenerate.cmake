# Writes the resource table for a list of files (run with cmake -P; see QdrEmbed.cmake).
#   -DROOT=<dir> -DLIST=<file with one relative path a line, UTF-8> -DOUT=<dir> -DFUNCTION=<c++ name>
#   [-DNAMES=<file>] [-DRESERVED=<another table's listing>] [-DOBJECT_FORMAT=wasm]
#   [-DRECORD_HEADER=<how the sources include platform/assets/EmbeddedResources.h>, by default as the
#   installed engine has it: quadrillo/platform/assets/EmbeddedResources.h]
# For a build without CMake, -DDIRS=<sub>[;<sub>...] instead of -DLIST embeds every file below those
# sub-directories of ROOT, as qdr_embed_files does, and OUT then holds the list too:
#   cmake -DROOT=. -DDIRS=assets -DOUT=embed -DFUNCTION=gameRecords -P QdrEmbedGenerate.cmake
#   c++ ... embed/resources.cpp embed/resources.S -Iembed/include
# Writes OUT/resources.S (the bytes), OUT/resources.cpp (the table), OUT/include/<FUNCTION>.h (its
# declaration, for the game's sources) and OUT/resources.txt, the table's listing: each file's path on a
# line, its resource name on the next. A file whose path or resource name the RESERVED listing holds (the
# engine's table, for a game's) stops the generator, naming both files.
#
# Resource names. A file's kind comes from its extension: pictures are "__ASSET__:bitmap_", recordings
# "__ASSET__:sound_", fonts "PLATFORM_font_", anything else "__ASSET__:file_". The name is that prefix and
# - for a file under quadrillo/ whose file name starts with an upper-case letter (an engine class's own
#   resource, laid out by package: quadrillo/tile/GraphicAuto.png is the class quadrillo.tile.GraphicAuto):
#   the path without its extension, "/" replaced by "_" ("__ASSET__:bitmap_quadrillo_tile_GraphicAuto");
# - for every other file (an asset id): "__ASSET__", then the path in lower case with "/", "." and "-"
#   replaced by "_" ("assets/images/bg.jpg" -> "__ASSET__:bitmap___ASSET__assets_images_bg_jpg").
# A NAMES file ("path resource-name" a line, "#" starts a comment) overrides the derived name of a path.

cmake_minimum_required(VERSION 3.25)

if(DEFINED DIRS AND NOT DEFINED LIST AND DEFINED ROOT AND DEFINED OUT)
    include(${CMAKE_CURRENT_LIST_DIR}/QdrEmbed.cmake)
    get_filename_component(ROOT "${ROOT}" ABSOLUTE)
    get_filename_component(OUT "${OUT}" ABSOLUTE)
    set(LIST ${OUT}/files.txt)
    _qdr_embed_list("${ROOT}" "${DIRS}" ${LIST} files)
endif()
foreach(var ROOT LIST OUT FUNCTION)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "QdrEmbedGenerate: -D${var}=... is required")
    endif()
endforeach()
if(NOT FUNCTION MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "QdrEmbedGenerate: FUNCTION '${FUNCTION}' is not an identifier")
endif()

file(STRINGS ${LIST} paths ENCODING UTF-8)

set(overrides "")
if(DEFINED NAMES AND EXISTS "${NAMES}")
    file(STRINGS ${NAMES} name_lines)
    foreach(line ${name_lines})
        string(STRIP "${line}" line)
        if(line STREQUAL "" OR line MATCHES "^#")
            continue()
        endif()
        if(NOT line MATCHES "^([^ \t]+)[ \t]+([^ \t]+)$")
            message(FATAL_ERROR "${NAMES}: expected 'path resource-name', got '${line}'")
        endif()
        string(MD5 key "${CMAKE_MATCH_1}")
        set(override_${key} "${CMAKE_MATCH_2}")
        set(override_path_${key} "${CMAKE_MATCH_1}")
    endforeach()
endif()

function(kind_prefix path out)
    string(TOLOWER "${path}" lower)
    if(lower MATCHES "\\.(png|jpg|jpeg|gif|bmp)$")
        set(${out} "__ASSET__:bitmap_" PARENT_SCOPE)
    elseif(lower MATCHES "\\.(wav|ogg|mp3)$")
        set(${out} "__ASSET__:sound_" PARENT_SCOPE)
    elseif(lower MATCHES "\\.(ttf|otf)$")
        set(${out} "PLATFORM_font_" PARENT_SCOPE)
    else()
        set(${out} "__ASSET__:file_" PARENT_SCOPE)
    endif()
endfunction()

function(resource_name path out)
    string(MD5 key "${path}")
    if(DEFINED override_${key} AND override_path_${key} STREQUAL path)
        set(${out} "${override_${key}}" PARENT_SCOPE)
        return()
    endif()
    kind_prefix("${path}" prefix)
    get_filename_component(file_name "${path}" NAME)
    if(path MATCHES "^quadrillo/" AND file_name MATCHES "^[A-Z]")
        string(REGEX REPLACE "\\.[^./]*$" "" stem "${path}")
        string(REPLACE "/" "_" dotted "${stem}")
        set(${out} "${prefix}${dotted}" PARENT_SCOPE)
    else()
        string(TOLOWER "${path}" lower)
        string(REGEX REPLACE "[/.-]" "_" cls "${lower}")
        set(${out} "${prefix}__ASSET__${cls}" PARENT_SCOPE)
    endif()
endfunction()

# Text inside a double-quoted string of the assembler or of C++.
function(quoted text out)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

set(reserved_paths "")
set(reserved_names "")
if(DEFINED RESERVED)
    file(STRINGS ${RESERVED} reserved ENCODING UTF-8)
    foreach(line ${reserved})
        if(NOT DEFINED reserved_path)
            set(reserved_path "${line}")
        else()
            list(APPEND reserved_paths "${reserved_path}")
            list(APPEND reserved_names "${line}")
            unset(reserved_path)
        endif()
    endforeach()
endif()

# ELF takes every symbol in one read-only section; a WebAssembly object wants a data section per symbol.
function(section symbol out)
    if(OBJECT_FORMAT STREQUAL "wasm")
        set(${out} "    .section .rodata.${symbol},\"\",@\n" PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

set(asm "/* Generated by cmake/QdrEmbedGenerate.cmake from ${LIST}; do not edit. */\n")
if(NOT OBJECT_FORMAT STREQUAL "wasm")
    string(APPEND asm "    .section .rodata\n")
endif()
set(decls "")
set(rows "")
set(seen_names "")
set(listing "")
set(index 0)
foreach(path ${paths})
    if(path STREQUAL "")
        continue()
    endif()
    if(NOT EXISTS "${ROOT}/${path}")
        message(FATAL_ERROR "QdrEmbedGenerate: ${ROOT}/${path} does not exist")
    endif()
    resource_name("${path}" name)
    if(name IN_LIST seen_names)
        message(FATAL_ERROR "QdrEmbedGenerate: two files give the resource name '${name}' (the second is ${path}); "
                            "resource names ignore letter case and turn '/', '.' and '-' into '_', so rename one of them")
    endif()
    list(APPEND seen_names "${name}")
    list(FIND reserved_paths "${path}" at)
    if(at EQUAL -1)
        list(FIND reserved_names "${name}" at)
    endif()
    if(NOT at EQUAL -1)
        list(GET reserved_paths ${at} theirs)
        list(GET reserved_names ${at} their_name)
        message(FATAL_ERROR "QdrEmbedGenerate: ${ROOT}/${path} has the id or the resource name of the engine's "
                            "file ${theirs} (id '${theirs}', resource name '${their_name}'), which would hide "
                            "one of them; rename ${path}")
    endif()
    string(APPEND listing "${path}\n${name}\n")

    set(data "${FUNCTION}_data_${index}")
    set(size "${FUNCTION}_size_${index}")
    quoted("${ROOT}/${path}" file_q)
    quoted("${name}" name_q)
    quoted("${path}" path_q)
    section(${data} data_section)
    section(${size} size_section)
    string(APPEND asm
        "${data_section}"
        "    .balign 16\n"
        "    .globl ${data}\n"
        "    .hidden ${data}\n"
        "    .type ${data}, @object\n"
        "${data}:\n"
        "    .incbin ${file_q}\n"
        ".L${data}_end:\n"
        "    .byte 0\n"
        "    .size ${data}, . - ${data}\n"
        "${size_section}"
        "    .balign 8\n"
        "    .globl ${size}\n"
        "    .hidden ${size}\n"
        "    .type ${size}, @object\n"
        "${size}:\n"
        "    .8byte .L${data}_end - ${data}\n"
        "    .size ${size}, 8\n")
    string(APPEND decls "extern const unsigned char ${data}[];\nextern const unsigned long long ${size};\n")
    string(APPEND rows "    {${name_q}, ${path_q}, ${data}, &${size}},\n")
    math(EXPR index "${index} + 1")
endforeach()
if(NOT OBJECT_FORMAT STREQUAL "wasm")
    string(APPEND asm "    .section .note.GNU-stack,\"\",@progbits\n")
endif()

set(cpp "// Generated by cmake/QdrEmbedGenerate.cmake from ${LIST}; do not edit.\n")
string(APPEND cpp "#include \"include/${FUNCTION}.h\"\n\n")
if(index EQUAL 0)
    string(APPEND cpp "std::span<const platform::EmbeddedRecord> ${FUNCTION}() { return {}; }\n")
else()
    string(APPEND cpp "extern \"C\" {\n${decls}}\n\nnamespace {\n")
    string(APPEND cpp "const platform::EmbeddedRecord kRecords[] = {\n${rows}};\n} // namespace\n\n")
    string(APPEND cpp "std::span<const platform::EmbeddedRecord> ${FUNCTION}() { return kRecords; }\n")
endif()

# Rewrite only what changed, so an unchanged table is not recompiled.
file(WRITE ${OUT}/resources.S.new "${asm}")
file(WRITE ${OUT}/resources.cpp.new "${cpp}")
file(WRITE ${OUT}/resources.txt.new "${listing}")
# The platform's record type, as the engine's install spells it unless the engine's own tree says.
if(NOT DEFINED RECORD_HEADER)
    set(RECORD_HEADER quadrillo/platform/assets/EmbeddedResources.h)
endif()
file(WRITE ${OUT}/include/${FUNCTION}.h.new "// Generated by cmake/QdrEmbedGenerate.cmake; do not edit.\n#pragma once\n\n"
     "#include <${RECORD_HEADER}>\n\n#include <span>\n\n"
     "// The table of the embedded files (qdr_embed_files(... FUNCTION ${FUNCTION})).\n"
     "std::span<const platform::EmbeddedRecord> ${FUNCTION}();\n")
foreach(name resources.S resources.cpp resources.txt include/${FUNCTION}.h)
    file(COPY_FILE ${OUT}/${name}.new ${OUT}/${name} ONLY_IF_DIFFERENT)
    file(REMOVE ${OUT}/${name}.new)
endforeach()
