#include "game/ApplicationMain.h"

int main() {
    return ApplicationMain::processEntry();
}
