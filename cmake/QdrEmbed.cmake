# Embeds files into a target as named resources: one `.incbin` assembly source holds the bytes, one C++
# source holds the table of (resource name, file path, bytes). Both are generated at build time by
# cmake/QdrEmbedGenerate.cmake; the assembly source is re-assembled whenever an embedded file changes and
# the sources are regenerated whenever the set of files changes (the glob is re-checked on every build).
#
#   qdr_embed_files(<target>
#       ROOT <dir>             paths (and resource names) are taken relative to this directory
#       DIRS <sub> [<sub>...]  every file below these sub-directories of ROOT is embedded
#       FUNCTION <name>        the generated C++ function, declared in the generated header <name>.h
#                              (#include "<name>.h"): std::span<const platform::EmbeddedRecord> <name>()
#       [NAMES <file>])        optional list of "path resource-name" lines overriding the derived names
#
# Hidden files (a path part starting with ".") are left out. A file's id is its path under ROOT, in UTF-8.
# A name that is not UTF-8 or that CMake cannot carry stops the configure, naming the file and why. A file
# whose id or resource name is one of the engine's own files' stops the build, naming both: the engine's
# table is listed in the global property QDR_ENGINE_RESOURCES (QuadrilloConfig.cmake sets it).
# The bytes are assembled: the ASM language is enabled where the project has not enabled it.

set(QDR_EMBED_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/QdrEmbedGenerate.cmake)

# A macro, since a language can only be enabled in the scope of a directory, not of a function.
macro(qdr_embed_files)
    if(NOT CMAKE_ASM_COMPILE_OBJECT)
        if(CMAKE_CURRENT_FUNCTION)
            message(FATAL_ERROR "qdr_embed_files: the embedded files are assembled, and the ASM language cannot "
                                "be enabled inside the function ${CMAKE_CURRENT_FUNCTION}: add ASM to the "
                                "project's LANGUAGES or call enable_language(ASM) before it")
        endif()
        enable_language(ASM)
    endif()
    _qdr_embed_files(${ARGN})
endmacro()

# Why a file's name cannot be embedded, or "" when it can.
function(_qdr_embed_refusal name out)
    string(ASCII 1 2 3 4 5 6 7 8 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 127
           controls)
    # CMake's lists count brackets: until as many ']' as '[' have come, a ';' does not split.
    string(REGEX REPLACE "[^[]" "" opens "${name}")
    string(REGEX REPLACE "[^]]" "" closes "${name}")
    string(LENGTH "${opens}" opens)
    string(LENGTH "${closes}" closes)
    set(why "")
    if(name MATCHES ";")
        set(why "its name holds ';', at which CMake's lists split it")
    elseif(name MATCHES "[${controls}]")
        set(why "its name holds a control character (a line break is one), which the build files \
cannot carry")
    elseif(name MATCHES "\"")
        set(why "its name holds '\"', which CMake's re-check of the folder cannot quote")
    elseif(name MATCHES "\\\\")
        set(why "its name holds '\\', which CMake takes for a path separator")
    elseif(name MATCHES "\\$[A-Za-z]*{")
        set(why "its name holds '$' before '{', which CMake's re-check of the folder reads as a variable")
    elseif(NOT opens EQUAL closes)
        set(why "its name holds a '[' or ']' without its pair, after which CMake's lists join it with \
the next name")
    endif()
    set(${out} "${why}" PARENT_SCOPE)
endfunction()

function(_qdr_embed_stop root name why)
    string(REPLACE "\n" "\\n" shown "${root}/${name}")
    string(REPLACE "\r" "\\r" shown "${shown}")
    message(FATAL_ERROR "qdr_embed_files: cannot embed \"${shown}\": ${why}; rename the file")
endfunction()

# CMake's glob gives a '\' in a name as '/': `name` with each '/' that follows no folder put back.
function(_qdr_embed_unslash root name out)
    set(real "")
    set(rest "${name}")
    string(FIND "${rest}" "/" at)
    while(NOT at EQUAL -1)
        string(SUBSTRING "${rest}" 0 ${at} part)
        math(EXPR at "${at} + 1")
        string(SUBSTRING "${rest}" ${at} -1 rest)
        string(APPEND real "${part}")
        if(IS_DIRECTORY "${root}/${real}")
            string(APPEND real "/")
        else()
            string(APPEND real "\\")
        endif()
        string(FIND "${rest}" "/" at)
    endwhile()
    set(${out} "${real}${rest}" PARENT_SCOPE)
endfunction()

# The files of a glob's result `found`, as a list. The result is a list itself, in which a name holding ';'
# is split and names after an unclosed '[' are joined, so it is walked as text, piece by piece, until the
# pieces name a file; a name that cannot be embedded stops the configure.
function(_qdr_embed_found root found out)
    set(files "")
    set(name "")
    set(rest "${found}")
    while(NOT "${rest}" STREQUAL "")
        string(FIND "${rest}" ";" at)
        if(at EQUAL -1)
            set(piece "${rest}")
            set(rest "")
        else()
            string(SUBSTRING "${rest}" 0 ${at} piece)
            math(EXPR at "${at} + 1")
            string(SUBSTRING "${rest}" ${at} -1 rest)
        endif()
        if("${name}" STREQUAL "")
            set(name "${piece}")
        else()
            set(name "${name};${piece}")
        endif()
        if(NOT EXISTS "${root}/${name}")
            # CMake cannot look such a name up either: a '/' that ends no folder was a '\'.
            _qdr_embed_unslash("${root}" "${name}" real)
            if(NOT real STREQUAL name)
                _qdr_embed_refusal("${real}" why)
                _qdr_embed_stop("${root}" "${real}" "${why}")
            endif()
        endif()
        if(EXISTS "${root}/${name}" AND NOT IS_DIRECTORY "${root}/${name}")
            if(NOT name MATCHES "(^|/)\\.")
                _qdr_embed_refusal("${name}" why)
                if(why)
                    _qdr_embed_stop("${root}" "${name}" "${why}")
                endif()
                list(APPEND files "${name}")
            endif()
            set(name "")
        endif()
    endwhile()
    if(NOT "${name}" STREQUAL "")
        _qdr_embed_stop("${root}" "${name}" "CMake's glob gave it in pieces")
    endif()
    set(${out} "${files}" PARENT_SCOPE)
endfunction()

# Every file below the sub-directories `dirs` of `root`, checked and sorted, into `out` and, one path a line,
# into `list_file` (rewritten only when the set changes, so that the generator re-runs then).
function(_qdr_embed_list root dirs list_file out)
    set(files "")
    foreach(dir ${dirs})
        if(CMAKE_SCRIPT_MODE_FILE)
            file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${root} ${root}/${dir}/*)
        else()
            file(GLOB_RECURSE found CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${root} ${root}/${dir}/*)
        endif()
        _qdr_embed_found("${root}" "${found}" checked)
        list(APPEND files ${checked})
    endforeach()
    list(SORT files)
    string(REPLACE ";" "\n" list_text "${files}")
    file(WRITE ${list_file}.new "${list_text}\n")
    # CMake decodes a name that is not UTF-8 into other text; the id of a file is its UTF-8 path.
    file(STRINGS ${list_file}.new decoded ENCODING UTF-8)
    if(NOT "${decoded}" STREQUAL "${files}")
        foreach(f ${files})
            if(NOT f IN_LIST decoded)
                _qdr_embed_stop("${root}" "${f}" "its name is not UTF-8, as a file's id is")
            endif()
        endforeach()
    endif()
    file(COPY_FILE ${list_file}.new ${list_file} ONLY_IF_DIFFERENT)
    file(REMOVE ${list_file}.new)
    set(${out} "${files}" PARENT_SCOPE)
endfunction()

function(_qdr_embed_files target)
    cmake_parse_arguments(E "" "ROOT;FUNCTION;NAMES" "DIRS" ${ARGN})
    if(NOT E_ROOT OR NOT E_FUNCTION OR NOT E_DIRS)
        message(FATAL_ERROR "qdr_embed_files: ROOT, DIRS and FUNCTION are required")
    endif()
    if(NOT E_FUNCTION MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
        message(FATAL_ERROR "qdr_embed_files: FUNCTION '${E_FUNCTION}' is not a C++ identifier")
    endif()

    set(out ${CMAKE_CURRENT_BINARY_DIR}/embed_${E_FUNCTION})
    _qdr_embed_list("${E_ROOT}" "${E_DIRS}" ${out}/files.txt files)

    set(abs_files "")
    foreach(f ${files})
        list(APPEND abs_files ${E_ROOT}/${f})
    endforeach()
    set(extra_args "")
    set(extra_deps "")
    if(E_NAMES)
        list(APPEND extra_args -DNAMES=${E_NAMES})
        if(EXISTS ${E_NAMES})
            list(APPEND extra_deps ${E_NAMES})
        endif()
    endif()
    # A game's table is checked against the engine's; the engine's own table is the listing.
    get_property(engine GLOBAL PROPERTY QDR_ENGINE_RESOURCES)
    if(engine AND NOT engine STREQUAL "${out}/resources.txt")
        list(APPEND extra_args -DRESERVED=${engine})
        list(APPEND extra_deps ${engine})
    endif()
    list(LENGTH files count)
    set(format_arg "")
    if(EMSCRIPTEN)
        set(format_arg -DOBJECT_FORMAT=wasm)
    endif()
    set(header_arg "")
    if(DEFINED QDR_EMBED_RECORD_HEADER)
        set(header_arg -DRECORD_HEADER=${QDR_EMBED_RECORD_HEADER})
    endif()

    add_custom_command(
        OUTPUT ${out}/resources.S ${out}/resources.cpp ${out}/resources.txt ${out}/include/${E_FUNCTION}.h
        COMMAND ${CMAKE_COMMAND} -DROOT=${E_ROOT} -DLIST=${out}/files.txt -DOUT=${out}
                -DFUNCTION=${E_FUNCTION} ${extra_args} ${format_arg} ${header_arg} -P ${QDR_EMBED_GENERATOR}
        DEPENDS ${QDR_EMBED_GENERATOR} ${out}/files.txt ${abs_files} ${extra_deps}
        COMMENT "Generating the resource table ${E_FUNCTION} (${count} files)"
        VERBATIM)
    # The assembler reads the embedded files itself; make it run again when one of them changes.
    set_source_files_properties(${out}/resources.S PROPERTIES OBJECT_DEPENDS "${abs_files}")
    target_sources(${target} PRIVATE ${out}/resources.S ${out}/resources.cpp)
    target_include_directories(${target} PRIVATE ${out}/include)
endfunction()
