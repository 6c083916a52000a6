/*
 * Checks gamepad input at three levels: a virtual SDL controller seen through the event pump,
 * platform events injected straight into the engine, and a single pad driven by direct calls. In
 * the first two, an event changes a button and step() then ages its state, so a press reads
 * JUST_PRESSED after one step and PRESSED after the second, and a release passes through
 * JUST_RELEASED in the same way. The hand-driven pad ages through its own update() instead. What
 * an assertion expects therefore depends on how many steps or updates lie between the input and
 * the query.
 */
#include "engine/QdrGame.h"
#include "engine/input/gamepad/QdrGamepad.h"
#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "engine/input/gamepad/QdrGamepadManager.h"
#include "engine/input/gamepad/id/WiiRemoteID.h"
#include "engine/input/gamepad/id/XInputID.h"
#include "platform/events/JoystickEvent.h"
#include "tests/support/InputFixture.h"
#include "tests/support/VirtualPad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using S = QdrInputState;
using ID = QdrGamepadInputID;
using JE = platform::JoystickEvent;

// A virtual game controller plugged in through SDL, seen by the engine through the platform's event pump.
class GamepadTest : public InputFixture {
protected:
    // The base fixture is set up first because the callback pumps events through app. VirtualPad
    // gets the callback so that its changes can reach the engine without a step.
    void SetUp() override {
        InputFixture::SetUp();
        virtualPad = std::make_unique<VirtualPad>([this] { app->pumpEvents(); });
    }
    // The virtual pad goes first, while the app its callback uses is still there.
    void TearDown() override {
        virtualPad.reset();
        InputFixture::TearDown();
    }
    void plug() { virtualPad->plug(); }
    void unplug() { virtualPad->unplug(); }
    void axis(SDL_GameControllerAxis a, double v) { virtualPad->axis(a, v); }
    void button(SDL_GameControllerButton b, bool down) { virtualPad->button(b, down); }
    QdrGamepadManager& pads() { return *QdrG::gamepads; }

    std::unique_ptr<VirtualPad> virtualPad;
};

TEST_F(GamepadTest, LeftStickUpIsPressedFromTheSecondStep) {
    plug();
    ASSERT_EQ(pads().get_numActiveGamepads(), 1);
    EXPECT_EQ(pads().getByID(0)->model, QdrGamepadModel::XINPUT);
    // Negative y is up. -0.8 lies beyond the stick's digital threshold of 0.5, so the direction
    // counts as a button press.
    axis(SDL_CONTROLLER_AXIS_LEFTY, -0.8);
    step();
    // anyHasState compares the state exactly, so PRESSED does not cover JUST_PRESSED.
    EXPECT_FALSE(pads().anyHasState(ID::LEFT_STICK_DIGITAL_UP, S::PRESSED));
    EXPECT_TRUE(pads().anyHasState(ID::LEFT_STICK_DIGITAL_UP, S::JUST_PRESSED));
    step();
    EXPECT_TRUE(pads().anyHasState(ID::LEFT_STICK_DIGITAL_UP, S::PRESSED));
    step();
    EXPECT_TRUE(pads().anyHasState(ID::LEFT_STICK_DIGITAL_UP, S::PRESSED));
    EXPECT_FALSE(pads().anyHasState(ID::LEFT_STICK_DIGITAL_DOWN, S::PRESSED));
    // Back to -0.3: released at once.
    axis(SDL_CONTROLLER_AXIS_LEFTY, -0.3);
    // -0.3 is still outside the dead zone of 0.15 but inside the threshold of 0.5, so the
    // threshold alone decides the release.
    step();
    EXPECT_FALSE(pads().anyHasState(ID::LEFT_STICK_DIGITAL_UP, S::PRESSED));
    EXPECT_TRUE(pads().anyHasState(ID::LEFT_STICK_DIGITAL_UP, S::JUST_RELEASED));
    // The right stick pushed right drives its own direction.
    axis(SDL_CONTROLLER_AXIS_RIGHTX, 0.8);
    step();
    step();
    EXPECT_TRUE(pads().anyHasState(ID::RIGHT_STICK_DIGITAL_RIGHT, S::PRESSED));
    // The triggers rest: their fake buttons stay up.
    EXPECT_FALSE(pads().getByID(0)->pressed->get_LEFT_TRIGGER());
    // Axis 2 is the left trigger in the XInput layout.
    EXPECT_EQ(pads().getByID(0)->axis[2], 0);
}

TEST_F(GamepadTest, StartTapIsJustReleasedForExactlyOneStep) {
    plug();
    button(SDL_CONTROLLER_BUTTON_START, true);
    step();
    EXPECT_TRUE(pads().anyHasState(ID::START, S::JUST_PRESSED));
    // The manager's anyPressed matches PRESSED alone, while the pad's own anyPressed also accepts
    // JUST_PRESSED. In the first step after a press the two therefore disagree.
    EXPECT_FALSE(pads().anyPressed(ID::START));
    EXPECT_TRUE(pads().getByID(0)->anyPressed({ID::START}));
    step();
    EXPECT_TRUE(pads().anyPressed(ID::START));
    button(SDL_CONTROLLER_BUTTON_START, false);
    std::vector<bool> justReleased;
    // The first step shows JUST_RELEASED, the second has already aged it to RELEASED, and the
    // third shows that it stays there.
    for (int i = 0; i < 3; ++i) {
        step();
        justReleased.push_back(pads().anyJustReleased(ID::START));
    }
    EXPECT_EQ(justReleased, (std::vector<bool>{true, false, false}));
    // The d-pad comes as the hat.
    button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    step();
    EXPECT_TRUE(pads().anyJustPressed(ID::DPAD_UP));
}

TEST_F(GamepadTest, StateSwitchReleasesAHeldStickUntilItMovesAgain) {
    plug();
    axis(SDL_CONTROLLER_AXIS_LEFTX, 0.9);
    step();
    // The second step is needed because the manager's anyPressed is still false for JUST_PRESSED.
    step();
    ASSERT_TRUE(pads().anyPressed(ID::LEFT_STICK_DIGITAL_RIGHT));
    // The switch resets the inputs during the next step. The stick is still held at 0.9, yet its
    // axis reads 0 and its direction RELEASED, so a held stick does not carry over into the new
    // state.
    QdrG::switchState(qdr::make<ProbeState>());
    step();
    EXPECT_TRUE(pads().anyHasState(ID::LEFT_STICK_DIGITAL_RIGHT, S::RELEASED));
    EXPECT_EQ(pads().getByID(0)->axis[0], 0);
    // SDL reports an axis when its value changes, so 0.95 instead of 0.9 is needed to send a new
    // event. Coming from the reset 0, it crosses the threshold again and counts as a fresh press.
    axis(SDL_CONTROLLER_AXIS_LEFTX, 0.95);
    step();
    EXPECT_TRUE(pads().anyJustPressed(ID::LEFT_STICK_DIGITAL_RIGHT));
}

TEST_F(GamepadTest, UnpluggingRemovesThePad) {
    plug();
    button(SDL_CONTROLLER_BUTTON_A, true);
    step();
    // The extra reference keeps the pad alive after the manager has dropped it, so that its
    // connected flag can still be read.
    qdr::Ref<QdrGamepad> pad = qdr::self(pads().getByID(0));
    ASSERT_TRUE(pad);
    EXPECT_EQ(pads().firstActive, pad);
    unplug();
    // No step is needed: the removal is handled as soon as the event arrives.
    EXPECT_EQ(pads().get_numActiveGamepads(), 0);
    EXPECT_EQ(pads().getByID(0), nullptr);
    EXPECT_FALSE(pads().firstActive);
    EXPECT_FALSE(pads().lastActive);
    EXPECT_FALSE(pad->connected);
    EXPECT_FALSE(pads().anyHasState(ID::A, S::PRESSED));
    step();
    // A new device takes the freed slot.
    plug();
    EXPECT_EQ(pads().get_numActiveGamepads(), 1);
    EXPECT_EQ(pads().firstActive.get(), pads().getByID(0));
}

// The manager and its pads fed with platform events directly.
class GamepadManagerTest : public InputFixture {
protected:
    // Builds one event and hands its ownership to the platform. The meaning of id, x and y depends
    // on the type: id is the button number for button events, x is the model number for
    // DEVICE_ADDED, and x and y are the two directions for hat and ball. axes matters for
    // AXIS_MOVE.
    static void send(const char* type, int device, int id = 0, double x = 0, double y = 0,
                     std::vector<double> axes = {}) {
        auto e = std::make_unique<JE>(type, device, id, x, y);
        e->axis = std::move(axes);
        platform::Lib::injectEvent(std::move(e));
    }
    QdrGamepadManager& pads() { return *QdrG::gamepads; }
};

TEST_F(GamepadManagerTest, RegistryByDeviceAndActiveSlot) {
    // Without a pad there is no button to be in any state, so even a query for RELEASED is false.
    EXPECT_FALSE(pads().anyHasState(ID::A, S::RELEASED));
    EXPECT_EQ(pads().getFirstActiveGamepadID(), -1);
    EXPECT_EQ(pads().anyMovedXAxis(&qdr::XInputID::LEFT_ANALOG_STICK()), 0);
    // A button event from an unknown device is enough to register it. _gamepads is indexed by
    // device id, so device 2 makes it three entries long with a null at 0. getByID takes a slot in
    // the active list instead: slot 0 holds device 2, and slot 2 is empty.
    send(JE::BUTTON_DOWN, 2, 0);
    step();
    ASSERT_EQ(pads()._gamepads.size(), 3u);
    EXPECT_FALSE(pads()._gamepads[0]);
    QdrGamepad* p2 = pads().getByID(0);
    ASSERT_TRUE(p2);
    EXPECT_EQ(p2->id, 2);
    EXPECT_EQ(pads().getByID(2), nullptr);
    EXPECT_EQ(pads().getFirstActiveGamepadID(), 2);

    // The model number is rounded to the nearest whole: 2.4 becomes 2 (PS4), 2.5 becomes 3 (OUYA)
    // and -0.4 becomes 0 (XINPUT). Both 1 and NaN end as UNKNOWN.
    send(JE::DEVICE_ADDED, 0, 0, 2.4);
    send(JE::DEVICE_ADDED, 1, 0, 2.5);
    send(JE::DEVICE_ADDED, 3, 0, 1);
    send(JE::DEVICE_ADDED, 4, 0, -0.4);
    send(JE::DEVICE_ADDED, 5, 0, std::numeric_limits<double>::quiet_NaN());
    send(JE::DEVICE_ADDED, 1, 0, 0);
    // Bogus device ids are ignored.
    send(JE::BUTTON_DOWN, -1, 0);
    // Since the registry is indexed by device id, accepting this id would grow it to more than a
    // million entries.
    send(JE::BUTTON_DOWN, 1000000, 0);
    step();
    auto model = [&](int d) { return pads()._gamepads[static_cast<std::size_t>(d)]->model; };
    EXPECT_EQ(model(0), QdrGamepadModel::PS4);
    EXPECT_EQ(model(1), QdrGamepadModel::OUYA);
    EXPECT_EQ(model(3), QdrGamepadModel::UNKNOWN);
    EXPECT_EQ(model(4), QdrGamepadModel::XINPUT);
    EXPECT_EQ(model(5), QdrGamepadModel::UNKNOWN);
    // Devices 2, 0, 1, 3, 4 and 5, in the order they became active; the repeated add of device 1
    // takes no second slot.
    EXPECT_EQ(pads().get_numActiveGamepads(), 6);
    // Every event makes its pad the last active one, a repeated device-added (which keeps the model) too.
    EXPECT_EQ(pads().lastActive->id, 1);

    // Device 0 was the second to become active, so this empties slot 1 without moving the pads
    // behind it. Device 9 was never registered, and removing it changes nothing.
    send(JE::DEVICE_REMOVED, 0);
    send(JE::DEVICE_REMOVED, 9);
    step();
    send(JE::BUTTON_UP, 7, 1);
    step();
    // Device 7 takes the slot device 0 left.
    EXPECT_EQ(pads()._activeGamepads[1]->id, 7);
    EXPECT_EQ(pads().lastActive->id, 7);
    EXPECT_EQ(pads().firstActive->id, 2);
}

TEST_F(GamepadManagerTest, AxesHatAndBallEvents) {
    send(JE::AXIS_MOVE, 0, 0, 0, 0, {-1, -1, -1, -1, -1, -1});
    step();
    QdrGamepad* p = pads().getByID(0);
    ASSERT_TRUE(p);
    // Axes 2 and 5 are the triggers, which rest at -1 in the event and are stored as 0. The stick
    // axes keep their -1.
    EXPECT_EQ(p->axis, (std::vector<double>{-1, -1, 0, -1, -1, 0}));

    std::vector<std::int32_t> presses;
    send(JE::HAT_MOVE, 0, 0, -1, 0);
    step();
    EXPECT_TRUE(p->checkStatus(ID::DPAD_LEFT, S::JUST_PRESSED));
    // One hat event carries the whole position, so going straight from left to right has to
    // release the old direction as well as press the new one.
    send(JE::HAT_MOVE, 0, 0, 1, 0);
    step();
    EXPECT_TRUE(p->checkStatus(ID::DPAD_LEFT, S::JUST_RELEASED));
    EXPECT_TRUE(p->checkStatus(ID::DPAD_RIGHT, S::JUST_PRESSED));
    // Half a deflection presses neither up nor down.
    send(JE::HAT_MOVE, 0, 0, 0, 0.5);
    step();
    EXPECT_FALSE(p->anyJustPressed({ID::DPAD_UP, ID::DPAD_DOWN}));

    // The dead zone passes a value of exactly its size.
    p->set_deadZone(0.25);
    send(JE::BALL_MOVE, 0, 0, 0.25, 0.2);
    step();
    EXPECT_EQ(p->ball->get_x(), 0.25);
    EXPECT_EQ(p->ball->get_y(), 0);
}

TEST_F(GamepadManagerTest, DestroyDropsPadsAndStopsListening) {
    send(JE::BUTTON_DOWN, 0, 3);
    step();
    // Holds the manager so that it can still be queried after destroy().
    qdr::Ref<QdrGamepadManager> m = QdrG::gamepads;
    m->destroy();
    EXPECT_EQ(m->getByID(0), nullptr);
    EXPECT_EQ(m->get_numActiveGamepads(), 0);
    // The same event registered a pad before; now it must leave the list empty.
    send(JE::BUTTON_DOWN, 0, 3);
    step();
    EXPECT_EQ(m->get_numActiveGamepads(), 0);
}

// One pad, driven by hand.
class PadTest : public ::testing::Test {
protected:
    // The pad is built directly, without the manager's registry or any event. It is given the
    // manager because it reads the global dead zone from there.
    void SetUp() override {
        manager = qdr::make<QdrGamepadManager>();
        pad = qdr::make<QdrGamepad>(0, manager.get());
    }
    // The pad is destroyed before the manager it refers to.
    void TearDown() override {
        pad->destroy();
        manager->destroy();
    }
    qdr::Ref<QdrGamepadManager> manager;
    qdr::Ref<QdrGamepad> pad;
};

TEST_F(PadTest, NewPadDefaults) {
    EXPECT_EQ(pad->model, QdrGamepadModel::XINPUT);
    EXPECT_EQ(pad->detectedModel, QdrGamepadModel::XINPUT);
    EXPECT_EQ(pad->attachment, QdrGamepadAttachment::NONE);
    EXPECT_EQ(pad->get_deadZone(), 0.15);
    EXPECT_EQ(pad->axis, std::vector<double>(6, 0.0));
    EXPECT_TRUE(pad->buttons.empty());
    EXPECT_FALSE(pad->anyInput());
    // Valid raw ids run from 0 to MAX_RAW_ID - 1. An id outside that range gives null and creates
    // nothing, as the still empty list shows.
    EXPECT_EQ(pad->getButton(-1), nullptr);
    EXPECT_EQ(pad->getButton(QdrGamepad::MAX_RAW_ID), nullptr);
    EXPECT_TRUE(pad->buttons.empty());
    // Buttons are created on first request: asking for 30 grows the list to 31 entries but fills
    // just that one. Button 29 stays null, so it is not even RELEASED.
    pad->getButton(30);
    EXPECT_EQ(pad->buttons.size(), 31u);
    EXPECT_FALSE(pad->checkStatusRaw(29, S::RELEASED));
    EXPECT_TRUE(pad->checkStatusRaw(30, S::RELEASED));
    EXPECT_FALSE(pad->checkStatus(ID::LEFT_TRIGGER_BUTTON, S::RELEASED));
    // A is a button and not a stick, so it has no x axis and gives 0.
    EXPECT_EQ(pad->getXAxis(ID::A), 0);
    EXPECT_EQ(pad->toString(), "(id: 0 | model: XINPUT | deadZone: 0.15)");
}

TEST_F(PadTest, DeadZoneIndependentCircularAndGlobal) {
    // An axis has to exceed the dead zone to count; a value equal to it reads 0, unlike a ball
    // movement.
    pad->axis = {0.15, 0, 0, 0, 0, 0};
    EXPECT_EQ(pad->getAxisRaw(0), 0);
    // Raw 15 is the button that axis 0 drives in the XInput layout. update() presses it above the
    // dead zone and releases it below; at exactly 0.15 the press made by hand is left alone. A
    // single update does not yet age JUST_PRESSED.
    pad->getButton(15)->press();
    pad->update();
    EXPECT_EQ(pad->buttons[15]->current, S::JUST_PRESSED)
        << "exactly the dead zone neither presses nor releases";

    // The circular mode measures the stick's length: (0.1, 0.1) is about 0.141 long and falls
    // inside 0.15, so both axes read 0. (0.12, 0.12) is about 0.170 long and passes unchanged,
    // although each axis alone is below 0.15 and reads 0 again in the independent mode.
    pad->axis = {0.1, 0.1, 0, 0, 0, 0};
    pad->deadZoneMode = QdrGamepadDeadZoneMode::CIRCULAR;
    const auto* left = &qdr::XInputID::LEFT_ANALOG_STICK();
    EXPECT_EQ(pad->getXAxisRaw(left), 0);
    EXPECT_EQ(pad->getYAxisRaw(left), 0);
    pad->axis = {0.12, 0.12, 0, 0, 0, 0};
    EXPECT_EQ(pad->getXAxisRaw(left), 0.12);
    EXPECT_EQ(pad->getYAxisRaw(left), 0.12);
    pad->deadZoneMode = QdrGamepadDeadZoneMode::INDEPENDENT_AXES;
    EXPECT_EQ(pad->getXAxisRaw(left), 0);

    pad->set_deadZone(0.05);
    // A global dead zone overrides the pad's own whenever it is set. 0.0 counts as set, so only
    // reset() brings the pad's 0.05 back.
    manager->globalDeadZone = 0.3;
    EXPECT_EQ(pad->get_deadZone(), 0.3);
    manager->globalDeadZone = 0.0;
    EXPECT_EQ(pad->get_deadZone(), 0);
    manager->globalDeadZone.reset();
    EXPECT_EQ(pad->get_deadZone(), 0.05);
}

TEST_F(PadTest, StickThresholdCrossings) {
    const int right = qdr::XInputID::LEFT_ANALOG_STICK().rawRight;
    const int leftDir = qdr::XInputID::LEFT_ANALOG_STICK().rawLeft;
    // Reads the list directly, since getButton would create the missing button. -9 stands for a
    // button that does not exist yet.
    auto state = [&](int raw) {
        return pad->buttons.size() > static_cast<std::size_t>(raw) && pad->buttons[raw]
                   ? pad->buttons[raw]->current
                   : -9;
    };
    // The arguments are the axis, its new value and its old one. Rising from 0.4 to 0.6 crosses
    // 0.5 and presses the direction.
    pad->handleAxisMove(0, 0.6, 0.4);
    EXPECT_EQ(state(right), S::JUST_PRESSED);
    // The first update keeps JUST_PRESSED and the second turns it into PRESSED.
    pad->update();
    pad->update();
    // Both values are beyond the threshold, so nothing is crossed and the state stays.
    pad->handleAxisMove(0, 0.7, 0.6);
    EXPECT_EQ(state(right), S::PRESSED);
    // Exactly 0.5 is no longer pressed: the value has to be greater than the threshold.
    pad->handleAxisMove(0, 0.5, 0.6);
    EXPECT_EQ(state(right), S::JUST_RELEASED);
    pad->update();
    pad->update();
    // Left is pressed by hand first so that there is something to release. Jumping from -0.6 to
    // 0.6 in one move crosses both thresholds, and one call must handle both directions.
    pad->getButton(leftDir)->press();
    pad->handleAxisMove(0, 0.6, -0.6);
    EXPECT_EQ(state(right), S::JUST_PRESSED);
    EXPECT_EQ(state(leftDir), S::JUST_RELEASED);
}

TEST_F(PadTest, QueriesListsAndModelChange) {
    // A is raw 0 in the XInput layout. The firstPressed queries accept a button that was just
    // pressed, while pressed->get_ANY() wants the exact PRESSED state.
    pad->getButton(qdr::XInputID::A)->press();
    EXPECT_EQ(pad->firstPressedRawID(), 0);
    EXPECT_EQ(pad->firstPressedID(), ID::A);
    EXPECT_EQ(pad->firstJustPressedID(), ID::A);
    EXPECT_TRUE(pad->justPressed->get_A());
    EXPECT_TRUE(pad->pressed->get_ANY() == false);
    EXPECT_TRUE(pad->justPressed->get_ANY());
    EXPECT_FALSE(pad->pressed->check(ID::NONE));

    pad->axis = {0, 0, 0.8, 0, 0, 0};
    EXPECT_TRUE(pad->anyInput());
    EXPECT_EQ(pad->analog->value->get_LEFT_TRIGGER(), 0.8);
    // 0.8 is beyond the dead zone, so the update presses the button standing for the trigger axis.
    pad->update();
    EXPECT_TRUE(pad->justPressed->get_LEFT_TRIGGER());

    // justMoved of a whole stick: x leaves while y rests.
    pad->axis = {0.9, 0, 0.8, 0, 0, 0};
    pad->update();
    EXPECT_TRUE(pad->analog->justMoved->get_LEFT_STICK());
    EXPECT_TRUE(pad->analog->justMoved->get_LEFT_STICK_X());
    pad->update();
    // Only y leaves the dead zone this time. The stick as a whole was already out through x, so it
    // has not just moved.
    pad->axis = {0.9, 0.9, 0.8, 0, 0, 0};
    pad->update();
    EXPECT_FALSE(pad->analog->justMoved->get_LEFT_STICK()) << "x was already out";
    // Both axes return together, so the whole stick comes to rest.
    pad->axis = {0, 0, 0.8, 0, 0, 0};
    pad->update();
    EXPECT_TRUE(pad->analog->justReleased->get_LEFT_STICK());
    EXPECT_FALSE(pad->motion->get_isSupported());
    EXPECT_EQ(pad->motion->get_TILT_PITCH(), 0);

    pad->reset();
    EXPECT_EQ(pad->axis, std::vector<double>(6, 0.0));
    EXPECT_FALSE(pad->anyButton(S::PRESSED));

    // Setting the model by hand swaps the mapping but keeps detectedModel. Without an attachment,
    // the remote's D-pad serves as the left stick.
    pad->set_model(QdrGamepadModel::WII_REMOTE);
    EXPECT_EQ(pad->detectedModel, QdrGamepadModel::XINPUT);
    EXPECT_TRUE(pad->motion->get_isSupported());
    EXPECT_EQ(pad->mapping->leftStick, &qdr::WiiRemoteID::REMOTE_DPAD());
    pad->set_attachment(QdrGamepadAttachment::WII_NUNCHUCK);
    // With the nunchuk attached, the left trigger is the plain button raw 3. Asked for as an axis,
    // a pressed button gives 1.
    pad->getButton(3)->press();
    EXPECT_EQ(pad->getAxis(ID::LEFT_TRIGGER), 1);
}

} // namespace
