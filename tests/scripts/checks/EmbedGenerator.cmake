# Checks of the resource-table generator on small trees made here (run with cmake -P).
#   -DGENERATOR=<cmake/QdrEmbedGenerate.cmake> -DWORK=<scratch directory>

file(REMOVE_RECURSE ${WORK})

# Runs the generator over `files` (created empty) and leaves the result in out_rc, out_err, out_cpp, out_asm.
function(generate name files names_text)
    set(root ${WORK}/${name})
    file(MAKE_DIRECTORY ${root})
    set(list_text "")
    foreach(f ${files})
        file(WRITE "${root}/${f}" "x")
        string(APPEND list_text "${f}\n")
    endforeach()
    file(WRITE ${root}/files.txt "${list_text}")
    set(names_arg "")
    if(NOT names_text STREQUAL "")
        file(WRITE ${root}/names.txt "${names_text}")
        set(names_arg -DNAMES=${root}/names.txt)
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DLIST=${root}/files.txt -DOUT=${root} -DFUNCTION=checkTable
                ${names_arg} -P ${GENERATOR}
        RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
    set(out_rc ${rc} PARENT_SCOPE)
    set(out_err "${err}" PARENT_SCOPE)
    if(rc EQUAL 0)
        file(READ ${root}/resources.cpp cpp)
        file(READ ${root}/resources.S asm)
        set(out_cpp "${cpp}" PARENT_SCOPE)
        set(out_asm "${asm}" PARENT_SCOPE)
    endif()
endfunction()

function(expect_contains text what)
    string(FIND "${text}" "${what}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "expected to find\n  ${what}\nin\n${text}")
    endif()
endfunction()

# Two files whose names differ only in case would share a resource name: refused, naming the file.
generate(collision "assets/LOGO.png;assets/logo.png" "")
if(out_rc EQUAL 0)
    message(FATAL_ERROR "a resource-name collision was accepted")
endif()
expect_contains("${out_err}" "__ASSET__:bitmap___ASSET__assets_logo_png")

# An empty tree gives an empty table.
generate(empty "" "")
expect_contains("${out_cpp}" "checkTable() { return {}; }")

# Derived names, an override, and a path that needs quoting in both languages.
generate(names "assets/a-B.c.txt;quadrillo/tile/GraphicAuto.png;quadrillo/icons/close.png;assets/q\"uote.txt"
         "# comment\nquadrillo/icons/close.png __ASSET__:bitmap_quadrillo_system_debug_GraphicCloseButton\n")
if(NOT out_rc EQUAL 0)
    message(FATAL_ERROR "generator failed: ${out_err}")
endif()
expect_contains("${out_cpp}" "{\"__ASSET__:file___ASSET__assets_a_b_c_txt\", \"assets/a-B.c.txt\"")
expect_contains("${out_cpp}" "{\"__ASSET__:bitmap_quadrillo_tile_GraphicAuto\", \"quadrillo/tile/GraphicAuto.png\"")
expect_contains("${out_cpp}" "{\"__ASSET__:bitmap_quadrillo_system_debug_GraphicCloseButton\", \"quadrillo/icons/close.png\"")
expect_contains("${out_cpp}" "\"assets/q\\\"uote.txt\"")
expect_contains("${out_asm}" ".incbin \"${WORK}/names/assets/q\\\"uote.txt\"")
expect_contains("${out_asm}" ".section .note.GNU-stack,\"\",@progbits")
