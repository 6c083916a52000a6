# Embeds files into a target as named resources: one `.incbin` assembly source holds the bytes, one C++
# source holds the table of (resource name, file path, bytes). Both are generated at build time by
# cmake/QdrEmbedGenerate.cmake; the assembly source is re-assembled whenever an embedded file changes and
# the sources are regenerated whenever the set of files changes (the glob is re-checked on every build).
#
#   qdr_embed_files(<target>
#       ROOT <dir>             paths (and resource names) are taken relative to this directory
#       DIRS <sub> [<sub>...]  every file below these sub-directories of ROOT is embedded
#       FUNCTION <name>        the generated C++ function: std::span<const platform::EmbeddedRecord> <name>()
#       [NAMES <file>])        optional list of "path resource-name" lines overriding the derived names
#
# Hidden files (a path part starting with ".") are left out.

set(QDR_EMBED_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/QdrEmbedGenerate.cmake)

function(qdr_embed_files target)
    cmake_parse_arguments(E "" "ROOT;FUNCTION;NAMES" "DIRS" ${ARGN})
    if(NOT E_ROOT OR NOT E_FUNCTION OR NOT E_DIRS)
        message(FATAL_ERROR "qdr_embed_files: ROOT, DIRS and FUNCTION are required")
    endif()

    set(files "")
    foreach(dir ${E_DIRS})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${E_ROOT} ${E_ROOT}/${dir}/*)
        list(APPEND files ${found})
    endforeach()
    list(FILTER files EXCLUDE REGEX "(^|/)\\.")
    list(SORT files)

    set(out ${CMAKE_CURRENT_BINARY_DIR}/embed_${E_FUNCTION})
    file(MAKE_DIRECTORY ${out})
    # The file list only changes on disk when the set of files changes, so the generator re-runs then
    # (and when a file's content changes, through the dependencies below).
    string(REPLACE ";" "\n" list_text "${files}")
    file(WRITE ${out}/files.txt.new "${list_text}\n")
    file(COPY_FILE ${out}/files.txt.new ${out}/files.txt ONLY_IF_DIFFERENT)

    set(abs_files "")
    foreach(f ${files})
        list(APPEND abs_files ${E_ROOT}/${f})
    endforeach()
    set(names_arg "")
    set(names_dep "")
    if(E_NAMES)
        set(names_arg -DNAMES=${E_NAMES})
        if(EXISTS ${E_NAMES})
            set(names_dep ${E_NAMES})
        endif()
    endif()
    list(LENGTH files count)
    set(format_arg "")
    if(EMSCRIPTEN)
        set(format_arg -DOBJECT_FORMAT=wasm)
    endif()

    add_custom_command(
        OUTPUT ${out}/resources.S ${out}/resources.cpp
        COMMAND ${CMAKE_COMMAND} -DROOT=${E_ROOT} -DLIST=${out}/files.txt -DOUT=${out}
                -DFUNCTION=${E_FUNCTION} ${names_arg} ${format_arg} -P ${QDR_EMBED_GENERATOR}
        DEPENDS ${QDR_EMBED_GENERATOR} ${out}/files.txt ${abs_files} ${names_dep}
        COMMENT "Generating the resource table ${E_FUNCTION} (${count} files)"
        VERBATIM)
    # The assembler reads the embedded files itself; make it run again when one of them changes.
    set_source_files_properties(${out}/resources.S PROPERTIES OBJECT_DEPENDS "${abs_files}")
    target_sources(${target} PRIVATE ${out}/resources.S ${out}/resources.cpp)
endfunction()
