/*
 * Starts the engine once through a static initialiser, silencing traces before staticInit() so
 * that its messages are counted too.
 */
#include "tools/fuzz/FuzzEngine.h"

#include "engine/QdrG.h"
#include "tools/fuzz/FuzzCheck.h"

namespace fuzz {

void startEngine() {
    static const bool done = [] {
        takeTraces();
        QdrG::staticInit();
        QdrG::renderTile = true;
        QdrG::renderBlit = false;
        return true;
    }();
    (void)done;
}

} // namespace fuzz
