# expect_contains(<text> <what>) for the script checks: fails unless <what> is in <text>. CMake wraps the
# lines of its messages, so spaces and line breaks count as one space.
function(expect_contains text what)
    string(REGEX REPLACE "[ \n]+" " " text "${text}")
    string(REGEX REPLACE "[ \n]+" " " what "${what}")
    string(FIND "${text}" "${what}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "expected to find\n  ${what}\nin\n${text}")
    endif()
endfunction()
