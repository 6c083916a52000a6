// Events through a headless platform: SDL events pushed into the queue and injected platform events.
#include "platform/core/FramePoll.h"
#include "platform/display/Sprite.h"
#include "platform/events/FocusEvent.h"
#include "platform/events/JoystickEvent.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"
#include "platform/ui/KeyCodes.h"
#include "tests/support/HeadlessApp.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace platform;

namespace {

// Checks how keys, focus changes, joysticks, injected events and frame events reach listeners when
// the platform runs without a window. The fixture builds a fresh application for each of its tests
// and collects event types in a log, so that the order of arrival can be compared. Tests queue
// input first and then drive the application with pumpEvents, runFrame or run; expectations come
// after that, as queued input is delivered by those calls. The key code table and the Lib tests
// need no application and stand outside the fixture.
class StageEventsTest : public ::testing::Test {
protected:
    void SetUp() override { app = headlessApp(); }
    void TearDown() override {
        // Listeners capture the fixture or locals of a test body that has already returned, so
        // they are dropped before the application shuts down and could dispatch to them.
        Lib::stage().removeAllEventListeners();
        app.reset();
    }
    // Records the type of every event of `types` arriving on the stage.
    void record(std::initializer_list<const char*> types) {
        for (const char* t : types) {
            Lib::stage().addEventListener(t, [this](Event& e) { log.push_back(e.type); });
        }
    }

    std::unique_ptr<Application> app;
    std::vector<std::string> log;
};

// Letters report the code of their capital and the character of the small letter: A gives 65 and
// 'a'. Keypad digits have codes of their own (96 to 105, against 48 to 57 for the main row), and
// the left and right modifiers share one. Keys that type nothing, and also Return, Tab, Backspace
// and the keypad, have character 0.
TEST(KeyCodesTest, TranslatesTheKeysTheInputLayerNames) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode sc;
        int keyCode;
        int charCode;
    };
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 65, 'a'},
        {SDLK_w, SDL_SCANCODE_W, 87, 'w'},
        {SDLK_s, SDL_SCANCODE_S, 83, 's'},
        {SDLK_z, SDL_SCANCODE_Z, 90, 'z'},
        {SDLK_0, SDL_SCANCODE_0, 48, '0'},
        {SDLK_9, SDL_SCANCODE_9, 57, '9'},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, 96, 0},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, 105, 0},
        {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 109, 0},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 107, 0},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 110, 0},
        {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 106, 0},
        {SDLK_F1, SDL_SCANCODE_F1, 112, 0},
        {SDLK_F12, SDL_SCANCODE_F12, 123, 0},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 37, 0},
        {SDLK_UP, SDL_SCANCODE_UP, 38, 0},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39, 0},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 40, 0},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 33, 0},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 34, 0},
        {SDLK_END, SDL_SCANCODE_END, 35, 0},
        {SDLK_HOME, SDL_SCANCODE_HOME, 36, 0},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, 45, 0},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 46, 0},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27, 0},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 189, '-'},
        {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 187, '='},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8, 0},
        {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 219, '['},
        {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 221, ']'},
        {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 220, '\\'},
        {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 20, 0},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 186, ';'},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 222, '\''},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13, 0},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16, 0},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16, 0},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 17, 0},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17, 0},
        {SDLK_LALT, SDL_SCANCODE_LALT, 18, 0},
        {SDLK_RALT, SDL_SCANCODE_RALT, 18, 0},
        {SDLK_COMMA, SDL_SCANCODE_COMMA, 188, ','},
        {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 190, '.'},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, 191, '/'},
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 192, '`'},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 32, ' '},
        {SDLK_TAB, SDL_SCANCODE_TAB, 9, 0},
        {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 301, 0},
        // A layout without ASCII letters still reports the physical letter, with a character.
        {0x0444, SDL_SCANCODE_A, 65, 'a'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyCodes::keyCode(c.sym, c.sc), c.keyCode) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(KeyCodes::charCode(c.sym, c.sc), c.charCode) << SDL_GetKeyName(c.sym);
    }
}

TEST_F(StageEventsTest, OsEventsAndInjectedEventsArriveBeforeTheFrameEvent) {
    std::vector<int> codes;
    Lib::stage().addEventListener(KeyboardEvent::KEY_DOWN, [&](Event& e) {
        auto& k = static_cast<KeyboardEvent&>(e);
        // Two numbers go in for each key press, so W adds 87 and 'w' and the injected key adds 13
        // and 0.
        codes.push_back(k.keyCode);
        codes.push_back(k.charCode);
        log.push_back(e.type);
    });
    // KEY_DOWN is left out because the listener above already logs it; recording it here would log
    // each press twice.
    record({KeyboardEvent::KEY_UP, Event::ENTER_FRAME, FocusEvent::FOCUS_IN, FocusEvent::FOCUS_OUT});
    const FramePoll::Id poll = FramePoll::add([&] { log.emplace_back("poll"); });
    pushKey(true, SDLK_w, SDL_SCANCODE_W);
    pushKey(false, SDLK_w, SDL_SCANCODE_W);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    // SDL_PushEvent copies the event into the queue, so the same struct can be changed and pushed
    // again.
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&focus);
    // Injected after the SDL events were queued, it arrives after them but still ahead of the poll
    // and the frame event.
    app->inject(std::make_unique<KeyboardEvent>(KeyboardEvent::KEY_DOWN, 13, 0));
    app->runFrame();
    // The poll refers to this test's fixture, so it must not stay registered once the test is
    // over.
    FramePoll::remove(poll);
    EXPECT_EQ(log, (std::vector<std::string>{"keyDown", "keyUp", "focusOut", "focusIn", "keyDown", "poll",
                                             "enterFrame"}));
    EXPECT_EQ(codes, (std::vector<int>{87, 'w', 13, 0}));
}

// The web build hears a focus change twice (the window's blur and the page's visibility): each change is
// told to the stage once.
TEST_F(StageEventsTest, RepeatedFocusChangesAreToldOnce) {
    record({FocusEvent::FOCUS_IN, FocusEvent::FOCUS_OUT});
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    // Five changes give three events, as each repeat is dropped. That the very first loss is told
    // shows the stage starts out as focused, and the last one shows that a repeat does not block
    // later changes.
    for (Uint8 change : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED,
                         SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST}) {
        focus.window.event = change;
        SDL_PushEvent(&focus);
    }
    app->pumpEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"focusOut", "focusIn", "focusOut"}));
}

TEST_F(StageEventsTest, InjectedEventsCanTargetAnyDispatcherAndWaitForThePump) {
    auto sprite = qdr::make<Sprite>();
    int got = 0;
    sprite->addEventListener("custom", [&](Event&) { ++got; });
    Lib::injectEvent(std::make_unique<Event>("custom"), sprite);
    // Injecting only queues the event; a listener never runs inside the injectEvent call.
    EXPECT_EQ(got, 0);
    app->pumpEvents();
    EXPECT_EQ(got, 1);
}

TEST_F(StageEventsTest, FrameEventReachesListenersOffTheStage) {
    auto offStage = qdr::make<Sprite>();
    auto onStage = qdr::make<Sprite>();
    Lib::current()->addChild(onStage);
    int off = 0;
    int on = 0;
    offStage->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++off; });
    onStage->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++on; });
    app->runFrame();
    app->runFrame();
    // ENTER_FRAME does not depend on the display list: the sprite without a parent hears both
    // frames, and the one on the stage hears each just once.
    EXPECT_EQ(off, 2);
    EXPECT_EQ(on, 2);
    Lib::current()->removeChild(onStage);
}

TEST_F(StageEventsTest, PacedLoopOnSimulatedTimeGivesSixtyThenTenFramesASecond) {
    // Time passes only where this variable is raised, by the sleep function and by the frame's own
    // work, so the result does not depend on the machine's speed.
    double t = 100;
    app->set_clock([&] { return t; });
    app->set_sleep([&](double s) { t += s; });
    int frames = 0;
    double start = -1;
    Lib::stage().addEventListener(Event::ENTER_FRAME, [&](Event&) {
        // The five seconds are measured from the first frame and not from the call to run.
        if (start < 0) {
            start = t;
        }
        // Summing many small steps may end a hair below 5.0, and without the tolerance one more
        // frame would be counted. At 60 a second, frames 0 to 299 are counted and the one due at
        // 5.0 stops the loop.
        if (t - start >= 5.0 - 1e-9) {
            app->stop();
            return;
        }
        ++frames;
        // The pacing has to take this work out of the wait. Sleeping a full 1/60 s on top of 4 ms
        // would space frames about 20.7 ms apart and give 242 frames instead of 300.
        t += 0.004; // the frame's own work
    });
    Lib::stage().set_frameRate(60);
    app->run();
    EXPECT_EQ(frames, 300);
    frames = 0;
    // The listener is still attached, so the second run needs its start cleared to measure five
    // seconds afresh.
    start = -1;
    Lib::stage().set_frameRate(10);
    app->run();
    EXPECT_EQ(frames, 50);
    Lib::stage().set_frameRate(60);
}

TEST_F(StageEventsTest, QuitEndsTheLoop) {
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    app->run();
    EXPECT_FALSE(app->running());
    // The quit is queued before the loop starts; the loop may finish the frame it is in, but not
    // begin a second.
    EXPECT_LE(app->framesDispatched(), 1u);
}

TEST_F(StageEventsTest, ResizeFrameRateAndDisplayStateOfAHeadlessStage) {
    record({Event::RESIZE});
    Stage& s = Lib::stage();
    const int w = s.get_stageWidth();
    const int h = s.get_stageHeight();
    s.resize(800, 600);
    EXPECT_EQ(s.get_stageWidth(), 800);
    EXPECT_EQ(s.get_stageHeight(), 600);
    s.resize(800, 600);
    // The first resize changes the size and the second repeats it, so one event is expected. This
    // relies on the stage not starting at 800 by 600.
    EXPECT_EQ(log.size(), 1u);
    s.resize(w, h);
    s.set_frameRate(0);
    // A rate of 0 does not stick; the stage reports 60 afterwards.
    EXPECT_EQ(s.get_frameRate(), 60);
    s.set_displayState(StageDisplayState::FULL_SCREEN_INTERACTIVE);
    EXPECT_TRUE(s.isFullScreen());
    s.set_displayState(StageDisplayState::NORMAL);
    EXPECT_FALSE(s.isFullScreen());
}

TEST_F(StageEventsTest, VirtualGameControllerInTheStandardLayout) {
    std::vector<std::unique_ptr<JoystickEvent>> events;
    for (const char* t :
         {JoystickEvent::DEVICE_ADDED, JoystickEvent::DEVICE_REMOVED, JoystickEvent::AXIS_MOVE,
          JoystickEvent::BUTTON_DOWN, JoystickEvent::BUTTON_UP, JoystickEvent::HAT_MOVE}) {
        Lib::stage().addEventListener(t, [&](Event& e) {
            auto& j = static_cast<JoystickEvent&>(e);
            // The copy outlives the dispatch, so the events can be examined after the pump. The
            // axis values are not among the constructor's arguments and are copied separately.
            auto copy = std::make_unique<JoystickEvent>(j.type, j.device, j.id, j.x, j.y);
            copy->axis = j.axis;
            events.push_back(std::move(copy));
        });
    }
    // The device is given no hats, so a hatMove can only come from its directional pad buttons.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    app->pumpEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->type, "deviceAdded");
    EXPECT_EQ(events[0]->device, 0);
    // For deviceAdded, x carries the model: 0 for a game controller here, 1 for the plain
    // joysticks of the next test.
    EXPECT_EQ(events[0]->x, 0);
    events.clear();

    SDL_Joystick* joy = SDL_JoystickOpen(index);
    ASSERT_NE(joy, nullptr);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -32767);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    // A virtual device's new state becomes SDL events on an update, which therefore comes before
    // the pump.
    SDL_JoystickUpdate();
    app->pumpEvents();
    bool sawAxis = false;
    bool sawStart = false;
    bool sawHat = false;
    for (const auto& e : events) {
        if (e->type == "axisMove") {
            ASSERT_EQ(e->axis.size(), 6u);
            EXPECT_EQ(e->axis[1], -1);
            // SDL keeps the left trigger at index 4 and has the right stick at 2, where rest would
            // read 0; the -1 shows that the axes were reordered and that triggers run from -1.
            EXPECT_EQ(e->axis[2], -1); // a trigger at rest
            sawAxis = true;
        } else if (e->type == "buttonDown") {
            // SDL numbers Start as 6, so this is the translated number. The directional pad press
            // must not show up as a button, since it would fail this check.
            EXPECT_EQ(e->id, 7);
            sawStart = true;
        } else if (e->type == "hatMove") {
            EXPECT_EQ(e->x, 0);
            EXPECT_EQ(e->y, -1);
            sawHat = true;
        }
    }
    EXPECT_TRUE(sawAxis);
    EXPECT_TRUE(sawStart);
    EXPECT_TRUE(sawHat);
    events.clear();
    SDL_JoystickClose(joy);
    SDL_JoystickDetachVirtual(index);
    app->pumpEvents();
    ASSERT_FALSE(events.empty());
    // Letting go of the held controls may be reported first, so only the last event is checked.
    EXPECT_EQ(events.back()->type, "deviceRemoved");
    EXPECT_EQ(events.back()->device, 0);
}

TEST_F(StageEventsTest, PlainJoystickKeepsItsNumberingAndGetsTheLowestFreeId) {
    using P = std::pair<std::string, int>;
    std::vector<P> seen;
    for (const char* t :
         {JoystickEvent::DEVICE_ADDED, JoystickEvent::DEVICE_REMOVED, JoystickEvent::BUTTON_DOWN}) {
        Lib::stage().addEventListener(t, [&](Event& e) {
            auto& j = static_cast<JoystickEvent&>(e);
            // deviceAdded: model * 100 + device; others: device * 100 + button.
            seen.emplace_back(j.type, j.type == "deviceAdded" ? static_cast<int>(j.x) * 100 + j.device
                                                              : j.device * 100 + j.id);
        });
    }
    const int a = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 1);
    const int b = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 1);
    ASSERT_GE(a, 0) << SDL_GetError();
    ASSERT_GE(b, 0) << SDL_GetError();
    app->pumpEvents();
    SDL_Joystick* second = SDL_JoystickOpen(b);
    // Button 3 on device 1 is recorded as 1 * 100 + 3 = 103, which shows that a plain joystick's
    // button numbers are passed on as they are.
    SDL_JoystickSetVirtualButton(second, 3, 1);
    SDL_JoystickUpdate();
    app->pumpEvents();
    SDL_JoystickClose(second);
    // Detaching the first frees id 0 for the next device.
    SDL_JoystickDetachVirtual(a);
    app->pumpEvents();
    SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 1);
    app->pumpEvents();
    // The last entry is model 1 on device 0: the new joystick takes the freed id 0 although id 1
    // is still in use.
    EXPECT_EQ(seen, (std::vector<P>{{"deviceAdded", 100},
                                    {"deviceAdded", 101},
                                    {"buttonDown", 103},
                                    {"deviceRemoved", 0},
                                    {"deviceAdded", 100}}));
    // Indices close up after a detach, so taking index 0 again and again removes them all.
    while (SDL_NumJoysticks() > 0) {
        SDL_JoystickDetachVirtual(0);
    }
    // Delivers the removals while the list the listener writes to still exists, and leaves none
    // queued for a later test.
    app->pumpEvents();
}

TEST(LibTest, TimerIsReplaceable) {
    Lib::set_timerFunction([] { return 1234.9; });
    // The fraction is cut off, not rounded: 1234.9 reads as 1234.
    EXPECT_EQ(Lib::getTimer(), 1234);
    // The replacement outlasts the test unless it is cleared; a null function brings back a
    // running clock.
    Lib::set_timerFunction(nullptr);
    const int a = Lib::getTimer();
    // Both reads can fall in the same millisecond, so equal values are accepted.
    EXPECT_GE(Lib::getTimer(), a);
}

TEST(LibTest, AnErrorEscapingStartUpShowsTheErrorAndGivesMinusOne) {
    testing::internal::CaptureStderr();
    // The exception does not leave runGuarded; its text goes to the error stream and the call
    // returns -1, where a normal return gives 0.
    const int status = Lib::runGuarded([] { throw std::runtime_error("static init failed"); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, -1);
    EXPECT_NE(err.find("static init failed"), std::string::npos);
    EXPECT_EQ(Lib::runGuarded([] {}), 0);
}

// No application is created here: the root is expected to be a direct child of the stage even so.
TEST(LibTest, CurrentIsTheRootOnTheStage) {
    EXPECT_EQ(Lib::current()->get_stage(), &Lib::stage());
    EXPECT_EQ(Lib::current()->get_parent(), &Lib::stage());
}

} // namespace
