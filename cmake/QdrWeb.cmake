# A program's web build (with cmake/QdrWebToolchain.cmake): its page and link settings.
#
#   qdr_web_page(<target>
#       [TITLE <text>]              the page's title (default: the target's name)
#       [WIDTH <px> HEIGHT <px>]    the canvas (default 1280 x 720)
#       [PAGE <file name>]          the page written beside the program (default index.html)
#       [SHELL <file>]              the page's template (default cmake/web/shell.html)
#       [DESTINATION <dir>])        where the page, the .js, its worker and the .wasm go (default: the
#                                   target's own output directory)
#
# The page (cmake/web/shell.html) shows a progress bar while the .wasm arrives, waits for a click or a key
# where the browser asks for one before sound, and shows the program's error line. The program runs with
# wasm threads, so the page must be served with `Cross-Origin-Opener-Policy: same-origin` and
# `Cross-Origin-Embedder-Policy: require-corp`.

# A tree keeps the compile flags it was first configured with; objects of the toolchain's older
# exceptions would not link with the libraries built now.
if(DEFINED QDR_WEB_EH_FLAGS AND NOT CMAKE_CXX_FLAGS MATCHES "-fwasm-exceptions")
    message(FATAL_ERROR "${CMAKE_BINARY_DIR} was configured with an older web toolchain "
                        "(CMAKE_CXX_FLAGS '${CMAKE_CXX_FLAGS}'): remove the tree and configure it again.")
endif()

set(QDR_WEB_SHELL ${CMAKE_CURRENT_LIST_DIR}/web/shell.html)
# The save store's folder kept in IndexedDB (platform/net/SaveStorage).
set(QDR_WEB_STORAGE ${CMAKE_CURRENT_LIST_DIR}/web/storage.js)

# What every web program of ours links with: WebGL 2 alone (the renderer's GL 3.3 core maps onto it), a
# heap that grows, and workers made ready before main for the threads the platform and the asset loader
# start (one made later waits for the browser's event loop, which a thread joined in a frame never sees).
set(QDR_WEB_LINK_OPTIONS
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=268435456
    -sPTHREAD_POOL_SIZE=8
    -sEXIT_RUNTIME=0
    # SDL's audio calls these from its JavaScript (emscripten's own SDL port adds them the same way); a
    # file, as their names start with "$", which the shell would expand.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/web/library-functions.json)

function(qdr_web_page target)
    cmake_parse_arguments(P "" "TITLE;WIDTH;HEIGHT;PAGE;DESTINATION;SHELL" "" ${ARGN})
    if(NOT P_TITLE)
        set(P_TITLE ${target})
    endif()
    if(NOT P_WIDTH)
        set(P_WIDTH 1280)
    endif()
    if(NOT P_HEIGHT)
        set(P_HEIGHT 720)
    endif()
    if(NOT P_PAGE)
        set(P_PAGE index.html)
    endif()
    if(NOT P_SHELL)
        set(P_SHELL ${QDR_WEB_SHELL})
    endif()
    if(P_DESTINATION)
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${P_DESTINATION})
        set(dir ${P_DESTINATION})
    else()
        get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
        if(NOT dir)
            set(dir ${CMAKE_CURRENT_BINARY_DIR})
        endif()
    endif()
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
        set(name ${target})
    endif()
    target_link_options(${target} PRIVATE ${QDR_WEB_LINK_OPTIONS} -sENVIRONMENT=web,worker
        "-sEXPORTED_RUNTIME_METHODS=['callMain']" -lidbfs.js "SHELL:--pre-js ${QDR_WEB_STORAGE}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${QDR_WEB_STORAGE})
    set(QDR_PAGE_TITLE ${P_TITLE})
    set(QDR_PAGE_WIDTH ${P_WIDTH})
    set(QDR_PAGE_HEIGHT ${P_HEIGHT})
    set(QDR_PAGE_SCRIPT ${name}.js)
    set(QDR_PAGE_WASM ${name}.wasm)
    configure_file(${P_SHELL} ${dir}/${P_PAGE} @ONLY)
endfunction()
