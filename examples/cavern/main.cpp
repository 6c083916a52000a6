// A one-room arcade game on the Quadrillo engine: a miner runs and jumps about a cave of rock, picking up
// gems against the clock; the best score stays from one run to the next.
#include "CavernState.h"

#include "cavernRecords.h" // the table qdr_embed_files makes of assets/ (CMakeLists.txt)

#include <quadrillo/engine/QdrGame.h>

int main() {
    return qdr::run({.width = 640,
                     .height = 360,
                     .title = "Cavern",
                     .package = {"Example", "Cavern", "org.quadrillo.cavern", "0.0.1"},
                     .records = {cavernRecords()},
                     // A game of 320 x 180 pixels drawn at twice that in the window; the engine's splash
                     // plays first, then the game switches to CavernState.
                     .root = [] { return qdr::make<QdrGame>(320, 180, &qdr::classOf<CavernState>()); }});
}
