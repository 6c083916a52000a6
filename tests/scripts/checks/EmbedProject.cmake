# qdr_embed_files in projects of a game's own, configured and built here (run with cmake -P).
#   -DSOURCE=<repository root> -DWORK=<scratch directory> -DCXX=<c++ compiler>

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/ExpectContains.cmake)

file(REMOVE_RECURSE ${WORK})

# A project of CXX alone (no ASM) whose table is made in a sub-directory; `call` is the line that embeds.
# It finds the platform's record type in this tree, as the tree spells it.
function(write_project dir call)
    file(WRITE ${dir}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)\nproject(game LANGUAGES CXX)\n"
               "set(CMAKE_CXX_STANDARD 20)\nset(QDR_EMBED_RECORD_HEADER platform/assets/EmbeddedResources.h)\n"
               "include(${SOURCE}/cmake/QdrEmbed.cmake)\nadd_subdirectory(game)\n")
    file(WRITE ${dir}/game/CMakeLists.txt "add_executable(game main.cpp)\n"
               "target_include_directories(game PRIVATE ${SOURCE})\n${call}\n")
    # Its sources declare nothing: the table's header does.
    file(WRITE ${dir}/game/main.cpp "#include \"gameRecords.h\"\n\n#include <cstdio>\n\nint main() {\n"
               "    for (const auto& r : gameRecords()) {\n"
               "        std::printf(\"%s %llu\\n\", r.path, *r.size);\n    }\n}\n")
endfunction()

function(configure dir)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${dir} -B ${dir}/build -G Ninja -DCMAKE_CXX_COMPILER=${CXX}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(out_rc ${rc} PARENT_SCOPE)
    set(out "${out}" PARENT_SCOPE)
endfunction()

function(build dir)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}/build RESULT_VARIABLE rc OUTPUT_VARIABLE out
                    ERROR_VARIABLE out)
    set(out_rc ${rc} PARENT_SCOPE)
    set(out "${out}" PARENT_SCOPE)
endfunction()

# Without ASM in the project, in a sub-directory: the embedding enables it, the program reads its table
# through the generated header, and names beyond ASCII embed under their UTF-8 path.
set(dir ${WORK}/plain)
write_project(${dir} "qdr_embed_files(game ROOT \${CMAKE_CURRENT_SOURCE_DIR} DIRS assets FUNCTION gameRecords)")
file(WRITE ${dir}/game/assets/face.png "12")
file(WRITE "${dir}/game/assets/café.txt" "123")
file(WRITE "${dir}/game/assets/日本/音 [1].wav" "1234")
configure(${dir})
if(NOT out_rc EQUAL 0)
    message(FATAL_ERROR "a project without ASM did not configure:\n${out}")
endif()
build(${dir})
if(NOT out_rc EQUAL 0)
    message(FATAL_ERROR "a project without ASM did not build:\n${out}")
endif()
execute_process(COMMAND ${dir}/build/game/game OUTPUT_VARIABLE listed RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT listed STREQUAL "assets/café.txt 3\nassets/face.png 2\nassets/日本/音 [1].wav 4\n")
    message(FATAL_ERROR "the embedded table lists\n${listed}")
endif()
# A name CMake's re-check of the folder cannot quote, added after the first build: the next build's
# configure stops at it, naming it, rather than failing inside CMake's own files.
file(WRITE "${dir}/game/assets/say \"hi\".txt" "x")
build(${dir})
if(out_rc EQUAL 0)
    message(FATAL_ERROR "a file named with '\"' was embedded")
endif()
expect_contains("${out}" "cannot embed \"${dir}/game/assets/say \"hi\".txt\": its name holds '\"'")

# Inside a function a language cannot be enabled: the configure says what to do.
set(dir ${WORK}/function)
write_project(${dir} "function(embed)
    qdr_embed_files(game ROOT \${CMAKE_CURRENT_SOURCE_DIR} DIRS assets FUNCTION gameRecords)
endfunction()
embed()")
file(WRITE ${dir}/game/assets/face.png "12")
configure(${dir})
if(out_rc EQUAL 0)
    message(FATAL_ERROR "qdr_embed_files in a function, without ASM, configured")
endif()
expect_contains("${out}" "the ASM language cannot be enabled inside the function embed: add ASM to the project's LANGUAGES")
