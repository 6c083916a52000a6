// The debug overlay over a running state: a state with a few moving sprites, and above it the tools
// window, a watch window, a closable window and the completion list, with the tooltips of the tool buttons.
// Drag the windows by their headers, resize them by their handles, hover the tool buttons; Up, Down,
// Enter and Escape drive the completion list. ESC (with the list closed) or the window's close button ends.
//
// QDR_DEMO_FRAMES=<n> runs n frames on simulated time, prints what the overlay holds and exits with
// status 0 when its windows and the list are in place.
#include "catalogue/DefaultAssetLibrary.h"
#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/QdrSprite.h"
#include "engine/QdrState.h"
#include "engine/system/debug/DebuggerUtil.h"
#include "engine/system/debug/QdrDebugger.h"
#include "engine/system/debug/Tooltip.h"
#include "engine/system/debug/Window.h"
#include "engine/system/debug/completion/CompletionList.h"
#include "engine/system/debug/interaction/Interaction.h"
#include "engine/system/debug/watch/Watch.h"
#include "engine/system/frontEnds/DebuggerFrontEnd.h"
#include "game/EmbeddedCatalogue.h"
#include "platform/assets/Assets.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"
#include "platform/text/Font.h"
#include "tools/demos/DemoExit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

class OverlayDemoState : public QdrState {
public:
    void construct() { QdrState::construct(); }
    const QdrClass* get_qdrClass() const override { return QdrClass::of<OverlayDemoState>(); }

    void create() override {
        for (int i = 0; i < 6; ++i) {
            qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>(100 + i * 150, 300);
            s->makeGraphic(40, 40,
                           static_cast<std::int32_t>(
                               0xFF000000u | (0x3060C0u + static_cast<std::uint32_t>(i) * 0x201008u)));
            add(s);
        }
    }
    void update(double elapsed) override {
        QdrState::update(elapsed);
        _time += elapsed;
        for (std::size_t i = 0; i < get_memberCount(); ++i) {
            if (auto* s = dynamic_cast<QdrSprite*>(memberAt(i))) {
                s->set_y(300 + 80 * std::sin(_time * 2 + static_cast<double>(i)));
            }
        }
    }

    double get_time() const { return _time; }

private:
    double _time = 0;
};

// What the demo opens over the game.
struct Overlay {
    qdr::Ref<QdrDebugger> shell;
    qdr::Ref<platform::Sprite> tooltips;
    qdr::Ref<qdr::Interaction> tools;
    qdr::Ref<qdr::Watch> watch;
    qdr::Ref<qdr::Window> closable;
    qdr::Ref<qdr::CompletionList> list;

    void open() {
        shell = qdr::make<QdrDebugger>();
        platform::Lib::current()->addChild(shell);
        tooltips = qdr::make<platform::Sprite>();
        qdr::Tooltip::init(tooltips);
        QdrG::debugger->set_visible(true);
        tools = qdr::make<qdr::Interaction>(shell);
        shell->addChild(tools);
        watch = qdr::make<qdr::Watch>("Watch",
                                      qdr::DebuggerUtil::createIcon("quadrillo.system.debug.GraphicWatch"),
                                      260, 140, true, platform::Rectangle(0, 0, 1280, 720));
        watch->reposition(80, 20);
        shell->addChild(watch);
        closable = qdr::make<qdr::Window>("Debug Sans: drag me",
                                          qdr::DebuggerUtil::createIcon("quadrillo.system.debug.GraphicLog"),
                                          300, 120, true, platform::Rectangle(0, 0, 1280, 720), true);
        closable->reposition(400, 40);
        shell->addChild(closable);
        list = qdr::make<qdr::CompletionList>(6);
        list->completed = [](const qdr::CompletionList::Item& item) {
            std::printf("completed: %s\n", item.value_or("(nothing)").c_str());
        };
        shell->addChild(list);
        list->show(760,
                   {"add", "addChild", "_alpha", "angle", "camera", "destroy", "drawDebug", "elapsed", "game",
                    "height", "kill", "log", "revive", "scale", "state", "visible", "watch", "width"});
        list->setY(700);
        list->set_filter(std::string("a"));
        shell->addChild(tooltips);
    }
    // Each frame: the window host's update, as a debugger shell would call it.
    void update() const {
        if (tools) {
            tools->update();
        }
    }
    void close() {
        if (tools) {
            tools->destroy();
        }
        qdr::Tooltip::reset();
        tools = nullptr;
        watch = nullptr;
        closable = nullptr;
        list = nullptr;
        tooltips = nullptr;
        shell = nullptr;
    }
    // The game state below has run, the overlay's shell lies above the game, and its windows are set up.
    bool inPlace(const qdr::Ref<QdrGame>& game) const {
        auto* state = dynamic_cast<OverlayDemoState*>(QdrG::get_state());
        platform::DisplayObjectContainer& root = *platform::Lib::current();
        return state && state->get_time() > 0 && game && shell &&
               root.getChildIndex(shell) > root.getChildIndex(game) && platform::Font::find("Debug Sans") &&
               tools && tools->get_windowWidth() == 55 && tools->get_windowHeight() == 35 && watch &&
               watch->get_windowWidth() == 260 && closable->get_closeButton() && list->get_visible() &&
               list->items && !list->items->empty() && qdr::Tooltip::get_tooltips().size() == 2;
    }
};

} // namespace

int main(int, char**) {
    const char* framesEnv = std::getenv("QDR_DEMO_FRAMES");
    const long frames = framesEnv ? std::max(std::atol(framesEnv), 0L) : 0;
    double simulated = 0;
    long counted = 0;
    qdr::Ref<QdrGame> game;
    Overlay overlay;
    int result = 0;
    int code = platform::Lib::runGuarded([&] {
        qdr::EmbeddedCatalogue::registerResources();
        qdr::DefaultAssetLibrary::install();
        QdrClass::define<OverlayDemoState>("OverlayDemoState");
        QdrG::staticInit();
        platform::Lib::create(
            [&] {
                DemoExit::keepLibrariesLoaded();
                game = qdr::make<QdrGame>(1280, 720, QdrClass::of<OverlayDemoState>(), 1, 60, 60, true);
                if (frames > 0) {
                    platform::Application* app = platform::Application::current();
                    simulated = app->now();
                    app->set_clock([&] { return simulated; });
                    app->set_sleep([&](double s) { simulated += std::max(s, 0.0); });
                    game->getTimer = [&] { return simulated * 1000; };
                }
                // The default library registers the embedded fonts, "Debug Sans" among them.
                platform::Assets::initialize();
                platform::Lib::current()->addChild(game);
                overlay.open();
                // The count lives out here: a dispatch runs a copy of its listener, so state captured by
                // value in a mutable lambda would start from zero every frame.
                platform::Lib::stage().addEventListener(platform::Event::ENTER_FRAME, [&](platform::Event&) {
                    overlay.update();
                    if (frames > 0 && ++counted >= frames) {
                        const bool ok = overlay.inPlace(game);
                        std::printf("Debug overlay demo: %zu tools, %zu items listed, %s\n",
                                    overlay.tools ? overlay.tools->get_tools().size() : 0U,
                                    overlay.list && overlay.list->items ? overlay.list->items->size() : 0U,
                                    ok ? "overlay in place" : "overlay NOT in place");
                        std::fflush(stdout);
                        result = ok ? 0 : 1;
                        platform::Lib::exit();
                    }
                });
                platform::Lib::stage().addEventListener(
                    platform::KeyboardEvent::KEY_DOWN, [&](platform::Event& e) {
                        if (static_cast<platform::KeyboardEvent&>(e).keyCode == 27 &&
                            !(overlay.list && overlay.list->get_visible())) {
                            platform::Lib::exit();
                        }
                    });
            },
            1280, 720, 60, 0x000000, platform::WindowSettings::HARDWARE, "Debug overlay demo");
    });
    overlay.close();
    platform::Lib::current()->removeChildren();
    game = nullptr;
    QdrG::shutdown();
    qdr::DefaultAssetLibrary::stopLoader();
    DemoExit::quitSdl();
    return code != 0 ? code : result;
}
