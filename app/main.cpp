/*
 * Ends with the command line's status when it gives one, otherwise starts the game.
 */
#include "game/ApplicationMain.h"
#include "game/CommandLine.h"

#include <iostream>

int main(int argc, char** argv) {
    if (const auto answered = CommandLine::answer(argc, argv, std::cout, std::cerr)) {
        return *answered;
    }
    return ApplicationMain::processEntry();
}
