# The layer rules, checked over the include lines of every source (run with cmake -P).
#   -DROOT=<tree to check>   fails, naming each file and include, when a rule is broken
#   -DSELFTEST=<scratch dir> plants one breach of each rule in a small tree and expects all of them found

cmake_minimum_required(VERSION 3.25)

# Layers each directory may include from the repository (beside itself); SDL/GL only in the platform. The
# physics kit is for the engine's physics add-on alone (engine/addons/, below), not for the layers above:
# they use it through the add-on. The compiler holds the libraries' own headers back (each target sees only
# its own include roots); this check holds the rules among our layers, and the SDL and GL spellings that a
# system include path would still find (<SDL2/SDL.h>, <GL/gl.h>).
set(allowed_core "")
set(allowed_platform "core")
set(allowed_physkit "core")
set(allowed_engine "core;platform")
set(allowed_catalogue "core;platform")
# The run call starts the engine and its asset library, so it sees both.
set(allowed_run "core;platform;engine;catalogue")
set(allowed_game "core;platform;engine;catalogue;run")
set(allowed_app "core;platform;engine;catalogue;run;game")
# The example games build on the installed engine alone, whose headers a game includes from quadrillo/
# (<quadrillo/Quadrillo.h>, cmake/QdrPublicHeaders.cmake), never as this tree spells them.
set(allowed_examples "quadrillo")
set(layers core platform physkit engine catalogue run game app examples)
set(repo_dirs core platform physkit engine catalogue run game app quadrillo assets tests tools bench examples)

function(check_tree root result_var)
    set(breaches "")
    foreach(layer ${layers})
        file(GLOB_RECURSE sources LIST_DIRECTORIES false ${root}/${layer}/*.h ${root}/${layer}/*.hpp
             ${root}/${layer}/*.cpp ${root}/${layer}/*.c)
        foreach(src ${sources})
            file(RELATIVE_PATH rel ${root} ${src})
            file(STRINGS ${src} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
            foreach(line ${includes})
                string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" inc "${line}")
                string(REGEX MATCH "^[^/]+" top "${inc}")
                if(inc MATCHES "/" AND top IN_LIST repo_dirs AND NOT top STREQUAL layer)
                    set(ok FALSE)
                    if(top IN_LIST allowed_${layer})
                        set(ok TRUE)
                    endif()
                    # Only the engine's physics add-on talks to the physics kit.
                    if(top STREQUAL "physkit" AND layer STREQUAL "engine" AND rel MATCHES "^engine/addons/")
                        set(ok TRUE)
                    endif()
                    if(NOT ok)
                        list(APPEND breaches "${rel}: includes ${inc}")
                    endif()
                endif()
                if(NOT layer STREQUAL "platform" AND
                   (inc MATCHES "^SDL" OR inc MATCHES "^(GL|GLES[0-9]*|EGL|KHR)/" OR inc MATCHES "^glad"))
                    list(APPEND breaches "${rel}: includes ${inc} above the platform")
                endif()
            endforeach()
        endforeach()
    endforeach()
    set(${result_var} "${breaches}" PARENT_SCOPE)
endfunction()

if(DEFINED SELFTEST)
    file(REMOVE_RECURSE ${SELFTEST})
    file(WRITE ${SELFTEST}/platform/a/Fine.cpp "#include \"core/Ref.h\"\n#include <SDL.h>\n")
    file(WRITE ${SELFTEST}/platform/a/Up.cpp "#include \"engine/QdrG.h\"\n")
    file(WRITE ${SELFTEST}/platform/a/Game.h "  #  include \"game/MainState.h\"\n")
    file(WRITE ${SELFTEST}/core/Base.h "#include \"platform/display/Sprite.h\"\n")
    file(WRITE ${SELFTEST}/engine/addons/Phys.cpp "#include \"physkit/Space.h\"\n")
    file(WRITE ${SELFTEST}/engine/Sprite.cpp "#include \"physkit/Body.h\"\n#include <GL/gl.h>\n")
    file(WRITE ${SELFTEST}/game/Main.cpp "#include \"physkit/Body.h\"\n#include <SDL2/SDL.h>\n")
    file(WRITE ${SELFTEST}/catalogue/Lib.cpp "#include \"engine/QdrG.h\"\n")
    file(WRITE ${SELFTEST}/engine/Run.cpp "#include \"run/QdrRun.h\"\n")
    file(WRITE ${SELFTEST}/run/Run.cpp "#include \"catalogue/DefaultAssetLibrary.h\"\n#include \"game/Main.h\"\n")
    file(WRITE ${SELFTEST}/app/main.cpp "#include \"game/ApplicationMain.h\"\n#include \"physkit/Space.h\"\n")
    file(WRITE ${SELFTEST}/catalogue/AssetLib.cpp "#include \"game/EmbeddedCatalogue.h\"\n")
    file(WRITE ${SELFTEST}/examples/a/Main.cpp
         "#include <quadrillo/Quadrillo.h>\n#include \"engine/QdrG.h\"\n#include \"game/Main.h\"\n"
         "#include \"game/EmbeddedCatalogue.h\"\n")
    check_tree(${SELFTEST} found)
    set(expected
        "app/main.cpp: includes physkit/Space.h"
        "catalogue/AssetLib.cpp: includes game/EmbeddedCatalogue.h"
        "examples/a/Main.cpp: includes game/EmbeddedCatalogue.h"
        "examples/a/Main.cpp: includes game/Main.h"
        "examples/a/Main.cpp: includes engine/QdrG.h"
        "catalogue/Lib.cpp: includes engine/QdrG.h"
        "engine/Run.cpp: includes run/QdrRun.h"
        "run/Run.cpp: includes game/Main.h"
        "core/Base.h: includes platform/display/Sprite.h"
        "engine/Sprite.cpp: includes GL/gl.h above the platform"
        "engine/Sprite.cpp: includes physkit/Body.h"
        "game/Main.cpp: includes SDL2/SDL.h above the platform"
        "game/Main.cpp: includes physkit/Body.h"
        "platform/a/Game.h: includes game/MainState.h"
        "platform/a/Up.cpp: includes engine/QdrG.h")
    list(SORT found)
    list(SORT expected)
    if(NOT found STREQUAL expected)
        string(REPLACE ";" "\n  " f "${found}")
        string(REPLACE ";" "\n  " e "${expected}")
        message(FATAL_ERROR "layer check self-test: found\n  ${f}\nexpected\n  ${e}")
    endif()
    file(REMOVE_RECURSE ${SELFTEST})
    return()
endif()

check_tree(${ROOT} found)
if(found)
    string(REPLACE ";" "\n  " text "${found}")
    message(FATAL_ERROR "Layer rules broken:\n  ${text}")
endif()
