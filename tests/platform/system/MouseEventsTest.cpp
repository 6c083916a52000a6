// Mouse events through a headless platform: SDL mouse events pushed into the queue reach the display
// object under the pointer.
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"
#include "tests/support/HeadlessApp.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Pushes SDL mouse events through a headless application and checks which display object each one
// is aimed at. The fixture stacks two boxes on the stage, back covering 0 to 200 and front
// covering 50 to 100 on both axes. Listeners on the stage append each event's type and target to a
// log and keep its coordinates. The tests move or click, compare the log, and clear it before the
// next step.
class MouseEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = headlessApp();
        back = box("back", 0, 0, 200, 200);
        front = box("front", 50, 50, 50, 50);
        Lib::stage().addChild(back);
        Lib::stage().addChild(front);
        for (const char* t : {MouseEvent::MOUSE_OVER, MouseEvent::MOUSE_OUT, MouseEvent::MOUSE_DOWN,
                              MouseEvent::MOUSE_UP, MouseEvent::MOUSE_MOVE}) {
            key.push_back(Lib::stage().addEventListener(t, [this](Event& e) {
                auto& m = static_cast<MouseEvent&>(e);
                const std::string who = e.target == back.get()    ? "back"
                                        : e.target == front.get() ? "front"
                                                                  : "stage";
                log.push_back(e.type + ":" + who);
                lastLocalX = m.localX;
                lastStageX = m.stageX;
            }));
        }
    }
    void TearDown() override {
        // The listeners hold this fixture's address, so they have to be gone before it is
        // destroyed.
        Lib::stage().removeChild(back);
        Lib::stage().removeChild(front);
        Lib::stage().removeAllEventListeners();
        app.reset();
    }
    static qdr::Ref<Sprite> box(const char*, double x, double y, double w, double h) {
        auto s = qdr::make<Sprite>();
        // The rectangle starts at the sprite's own origin and the sprite is then moved, so a local
        // coordinate is the stage coordinate minus the sprite's position.
        s->get_graphics()->beginFill(0xFF0000);
        s->get_graphics()->drawRect(0, 0, w, h);
        s->set_x(x);
        s->set_y(y);
        return s;
    }
    void move(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        app->pumpEvents();
    }
    void click(int x, int y, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
        app->pumpEvents();
    }

    std::unique_ptr<Application> app;
    qdr::Ref<Sprite> back;
    qdr::Ref<Sprite> front;
    std::vector<ListenerKey> key;
    std::vector<std::string> log;
    double lastLocalX = 0;
    double lastStageX = 0;
};

TEST_F(MouseEventsTest, EventsReachTheTopmostObjectWithOverAndOutPairs) {
    move(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"mouseOver:back", "mouseMove:back"}));
    log.clear();
    // The point lies in both boxes; front was added later, so it covers back and takes the events.
    move(60, 70);
    EXPECT_EQ(log, (std::vector<std::string>{"mouseOut:back", "mouseOver:front", "mouseMove:front"}));
    EXPECT_EQ(lastStageX, 60);
    // 60 on the stage minus front's x of 50; back sits at 0, so it still reads 60.
    EXPECT_EQ(lastLocalX, 10);
    EXPECT_EQ(front->get_mouseX(), 10);
    EXPECT_EQ(front->get_mouseY(), 20);
    EXPECT_EQ(back->get_mouseX(), 60);
    log.clear();
    click(60, 70, true);
    click(60, 70, false);
    EXPECT_EQ(log, (std::vector<std::string>{"mouseDown:front", "mouseUp:front"}));
    log.clear();
    // A hidden object no longer takes the pointer, so the next move pairs an out for front with an
    // over for back.
    front->set_visible(false);
    move(61, 70);
    EXPECT_EQ(log, (std::vector<std::string>{"mouseOut:front", "mouseOver:back", "mouseMove:back"}));
    log.clear();
    move(500, 500);
    EXPECT_EQ(log, (std::vector<std::string>{"mouseOut:back", "mouseOver:stage", "mouseMove:stage"}));
}

} // namespace
