/*
 * Runs one demo from set-up to process status, either in real time or for a bounded run on a
 * simulated clock. The settings callbacks are called around the facade's life: setUp before it
 * starts, started inside the window, stopping and stopped on either side of its shutdown.
 */
#include "tools/demos/Demo.h"

#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"
#include "tools/demos/DemoExit.h"

#include <algorithm>
#include <cstdlib>

long& Demo::stepBudget() {
    static long steps = 0;
    return steps;
}

int& Demo::exitCode() {
    static int code = 0;
    return code;
}

long Demo::frames() {
    const char* framesEnv = std::getenv("QDR_DEMO_FRAMES");
    // Text that is not a number gives 0, a normal run. A negative value is returned as it is, and
    // run treats it as 0.
    return framesEnv ? std::atol(framesEnv) : 0;
}

int Demo::run(const Settings& settings) {
    const long frames_ = frames();
    stepBudget() = std::max(frames_, 0L);
    double simulated = 0;
    qdr::Ref<QdrGame> game;
    int code = platform::Lib::runGuarded([&] {
        const QdrClass* initialState = settings.setUp();
        QdrG::staticInit();
        platform::Lib::create(
            [&] {
                DemoExit::keepLibrariesLoaded();
                game = qdr::make<QdrGame>(settings.width, settings.height, initialState, 1, 60, 60, true);
                if (frames_ > 0) {
                    platform::Application* app = platform::Application::current();
                    // Starting from the application's current time keeps its clock from jumping
                    // when the simulated one takes over.
                    simulated = app->now();
                    app->set_clock([&] { return simulated; });
                    // A sleep returns at once and moves the clock on instead, so waiting for the
                    // next frame is what makes time pass.
                    app->set_sleep([&](double s) { simulated += std::max(s, 0.0); });
                    game->getTimer = [&] { return simulated * 1000; };
                }
                platform::Lib::current()->addChild(game);
                settings.started();
                platform::Lib::stage().addEventListener(
                    platform::KeyboardEvent::KEY_DOWN, [](platform::Event& e) {
                        if (static_cast<platform::KeyboardEvent&>(e).keyCode == 27) {
                            platform::Lib::exit();
                        }
                    });
            },
            settings.width, settings.height, 60, 0x000000, platform::WindowSettings::HARDWARE,
            settings.title);
    });
    settings.stopping();
    platform::Lib::current()->removeChildren();
    // The last local reference to the game goes before the facade is shut down.
    game = nullptr;
    QdrG::shutdown();
    settings.stopped();
    DemoExit::quitSdl();
    return code != 0 ? code : exitCode();
}
