# Checks of the resource-table generator on small trees made here (run with cmake -P).
#   -DGENERATOR=<cmake/QdrEmbedGenerate.cmake> -DWORK=<scratch directory>

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/ExpectContains.cmake)

file(REMOVE_RECURSE ${WORK})

# Runs the generator over `files` (created empty) and leaves the result in out_rc, out_err, out_cpp, out_asm,
# out_h (the generated header) and out_txt (the listing). `extra` adds -D arguments (RESERVED).
function(generate name files names_text)
    set(extra "${ARGN}")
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
                ${names_arg} ${extra} -P ${GENERATOR}
        RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
    set(out_rc ${rc} PARENT_SCOPE)
    set(out_err "${err}" PARENT_SCOPE)
    if(rc EQUAL 0)
        file(READ ${root}/resources.cpp cpp)
        file(READ ${root}/resources.S asm)
        file(READ ${root}/include/checkTable.h h)
        file(READ ${root}/resources.txt txt)
        set(out_cpp "${cpp}" PARENT_SCOPE)
        set(out_asm "${asm}" PARENT_SCOPE)
        set(out_h "${h}" PARENT_SCOPE)
        set(out_txt "${txt}" PARENT_SCOPE)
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

# The table's declaration comes in a header of its own, which the table includes, so a game declares nothing.
expect_contains("${out_h}" "#pragma once")
expect_contains("${out_h}" "std::span<const platform::EmbeddedRecord> checkTable();")
expect_contains("${out_cpp}" "#include \"include/checkTable.h\"")

# Names with letters beyond ASCII embed under their UTF-8 path, which is their id.
generate(utf8 "assets/café.png;assets/日本/音.wav" "")
if(NOT out_rc EQUAL 0)
    message(FATAL_ERROR "generator failed on UTF-8 names: ${out_err}")
endif()
expect_contains("${out_cpp}" "{\"__ASSET__:bitmap___ASSET__assets_café_png\", \"assets/café.png\"")
expect_contains("${out_cpp}" "\"assets/日本/音.wav\"")
expect_contains("${out_asm}" ".incbin \"${WORK}/utf8/assets/日本/音.wav\"")
expect_contains("${out_txt}" "assets/café.png\n__ASSET__:bitmap___ASSET__assets_café_png\n")

# A game's file that has an engine file's id or resource name stops the build, naming both files: the same
# path, a path that differs in letter case (the same derived name), and an override to the engine's name.
file(WRITE ${WORK}/engine.txt "quadrillo/sounds/beep.ogg\n__ASSET__:sound___ASSET__quadrillo_sounds_beep_ogg\n"
                              "quadrillo/tile/GraphicAuto.png\n__ASSET__:bitmap_quadrillo_tile_GraphicAuto\n")
foreach(case "same-id|quadrillo/sounds/beep.ogg||quadrillo/sounds/beep.ogg"
             "same-name|Quadrillo/Sounds/Beep.ogg||quadrillo/sounds/beep.ogg"
             "override|assets/auto.png|assets/auto.png __ASSET__:bitmap_quadrillo_tile_GraphicAuto|quadrillo/tile/GraphicAuto.png")
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 game)
    list(GET fields 2 names)
    list(GET fields 3 engine)
    generate(${name} "assets/own.png;${game}" "${names}" -DRESERVED=${WORK}/engine.txt)
    if(out_rc EQUAL 0)
        message(FATAL_ERROR "${name}: a game file with an engine file's id or name was embedded")
    endif()
    expect_contains("${out_err}" "${WORK}/${name}/${game}")
    expect_contains("${out_err}" "engine's file ${engine}")
endforeach()
generate(own "assets/own.png;quadrillo/sounds/other.ogg" "" -DRESERVED=${WORK}/engine.txt)
if(NOT out_rc EQUAL 0)
    message(FATAL_ERROR "files of the game's own were refused beside the engine's: ${out_err}")
endif()

# The embedding without CMake (-DDIRS): the folder read as qdr_embed_files reads it, hidden files left out, and
# each name CMake cannot carry, or that is not UTF-8, refused with the whole file named and why.
function(embed_dir name file)
    set(root ${WORK}/${name})
    file(MAKE_DIRECTORY ${root}/assets/sub)
    file(WRITE ${root}/assets/sub/plain.txt "x")
    file(WRITE ${root}/assets/.hidden "x")
    # Not file(WRITE), which takes a '\' for a '/'.
    execute_process(COMMAND touch "${root}/assets/${file}" COMMAND_ERROR_IS_FATAL ANY)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DDIRS=assets -DOUT=${root}/out -DFUNCTION=checkTable -P ${GENERATOR}
        RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
    set(out_rc ${rc} PARENT_SCOPE)
    set(out_err "${err}" PARENT_SCOPE)
    if(rc EQUAL 0)
        file(READ ${root}/out/resources.cpp cpp)
        set(out_cpp "${cpp}" PARENT_SCOPE)
    endif()
endfunction()
foreach(good "with space.txt" "x[1].png" "a]b[c.txt" "dol$lar.txt" "ünï.txt")
    embed_dir(good "${good}")
    if(NOT out_rc EQUAL 0)
        message(FATAL_ERROR "'${good}' was refused: ${out_err}")
    endif()
    expect_contains("${out_cpp}" "\"assets/${good}\"")
    expect_contains("${out_cpp}" "\"assets/sub/plain.txt\"")
    string(FIND "${out_cpp}" ".hidden" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "a hidden file was embedded")
    endif()
    file(REMOVE_RECURSE ${WORK}/good)
endforeach()
string(ASCII 233 latin1_e)
# "<semi>", "<open>" and "<close>" stand for ';', '[' and ']', which would split or join the table's cases.
set(bad_names "semi<semi>colon.txt|holds '<semi>'" "new\nline.txt|holds a control character"
    "cr\rx.txt|holds a control character" "q\"uote.txt|holds '\"'" "back\\slash.txt|holds '\\'"
    "v\${x}.txt|holds '$' before '{'" "e\$ENV{x}.txt|holds '$' before '{'"
    "open<open>b.txt|holds a '<open>' or '<close>'"
    "close<close>b.txt|holds a '<open>' or '<close>'" "lat${latin1_e}.txt|is not UTF-8")
foreach(case ${bad_names})
    string(FIND "${case}" "|" bar REVERSE)
    string(SUBSTRING "${case}" 0 ${bar} bad)
    math(EXPR bar "${bar} + 1")
    string(SUBSTRING "${case}" ${bar} -1 why)
    foreach(part bad why)
        string(REPLACE "<semi>" ";" ${part} "${${part}}")
        string(REPLACE "<open>" "[" ${part} "${${part}}")
        string(REPLACE "<close>" "]" ${part} "${${part}}")
    endforeach()
    embed_dir(bad "${bad}")
    string(REPLACE "\n" "\\n" shown "${bad}")
    string(REPLACE "\r" "\\r" shown "${shown}")
    if(out_rc EQUAL 0)
        message(FATAL_ERROR "'${shown}' was embedded")
    endif()
    expect_contains("${out_err}" "cannot embed \"${WORK}/bad/assets/${shown}\": its name ${why}")
    file(REMOVE_RECURSE ${WORK}/bad)
endforeach()
