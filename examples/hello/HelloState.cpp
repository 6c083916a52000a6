/*
 * Shows a face and a line of text, moves the face while arrow keys are held and plays a sound on
 * Space. For automated runs, create reads a frame count that update counts down; at zero, report
 * sets a callback that reads a pixel back after drawing, prints the result and exits.
 */
#include "HelloState.h"

#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/input/keyboard/QdrKeyboard.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/util/QdrAxes.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"

#include <cstdio>
#include <cstdlib>
#include <string>

const QdrClass* HelloState::get_qdrClass() const {
    return QdrClass::of<HelloState>();
}

void HelloState::create() {
    QdrState::create();

    // The program's own embedded files go by their path under this folder (CMakeLists.txt embeds assets/).
    _face = qdr::make<QdrSprite>(0, 0, QdrGraphicAsset(std::string("assets/face.png")));
    _face->screenCenter(QdrAxes::XY);
    add(_face);

    _text = qdr::make<QdrText>(0, 40, 0, std::string("Arrow keys move the face, Space plays a sound"), 16);
    _text->screenCenter(QdrAxes::X);
    add(_text);

    // atoi gives 0 for text that is not a number, and update counts down only from above 0, so
    // such a value leaves the program running, as an unset variable does.
    if (const char* frames = std::getenv("HELLO_FRAMES")) {
        framesLeft = std::atoi(frames);
    }
}

void HelloState::update(double elapsed) {
    QdrState::update(elapsed);
    if (QdrG::keys) {
        const auto& held = QdrG::keys->pressed;
        const double step = SPEED * elapsed;
        // Opposite keys held together cancel out.
        _face->set_x(_face->get_x() + ((held->get_RIGHT() ? step : 0) - (held->get_LEFT() ? step : 0)));
        _face->set_y(_face->get_y() + ((held->get_DOWN() ? step : 0) - (held->get_UP() ? step : 0)));
        if (QdrG::keys->justPressed->get_SPACE() && QdrG::sound) {
            QdrG::sound->play(QdrSoundAsset(std::string("assets/beep.wav")));
        }
    }
    // With 3, the counter goes to 2, 1 and 0, so report runs in the third update; the test for
    // above 0 keeps it from running again.
    if (framesLeft > 0 && --framesLeft == 0) {
        report();
    }
}

void HelloState::report() {
    platform::Application* app = platform::Application::current();
    if (!app) {
        return;
    }
    // After this frame is drawn: the colour at the face's centre, read back from the window.
    app->set_afterDraw([this, app] {
        const int x = static_cast<int>(_face->get_x()) + 16;
        const int y = static_cast<int>(_face->get_y()) + 6;
        const auto pixels = app->readPixels(x, y, 1, 1);
        std::printf("hello: face at %d,%d, colour there %06x\n", static_cast<int>(_face->get_x()),
                    static_cast<int>(_face->get_y()), pixels.empty() ? 0U : pixels[0] & 0xFFFFFFU);
        std::fflush(stdout);
        app->set_afterDraw(nullptr);
        platform::Lib::exit();
    });
}
