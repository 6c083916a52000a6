// Every model's translation, checked in both directions over every input id and a wide raw range
// against the tables as the controller documentation gives them.
#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "engine/input/gamepad/QdrGamepadModel.h"
#include "engine/input/gamepad/id/XInputID.h"
#include "engine/input/gamepad/mappings/LogitechMapping.h"
#include "engine/input/gamepad/mappings/MFiMapping.h"
#include "engine/input/gamepad/mappings/MayflashWiiRemoteMapping.h"
#include "engine/input/gamepad/mappings/OUYAMapping.h"
#include "engine/input/gamepad/mappings/PS4Mapping.h"
#include "engine/input/gamepad/mappings/PSVitaMapping.h"
#include "engine/input/gamepad/mappings/WiiRemoteMapping.h"
#include "engine/input/gamepad/mappings/XInputMapping.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using ID = QdrGamepadInputID;
using Att = QdrGamepadAttachment;
using Map = std::map<int, int>;

// Whether a pair holds from input id to raw number, back, or both.
enum class Way { BOTH, ID_TO_RAW, RAW_TO_ID };

// One table row. The direction matters where a number is used twice: for XInput, LEFT_TRIGGER
// translates to axis 2, but raw 2 translates back to X, and it is raw 19 that gives LEFT_TRIGGER.
// Such rows are marked one-way so that they do not compete with the two-way row.
struct Pair {
    // Some tables write the stick directions as plain numbers; 34, for example, is
    // LEFT_STICK_DIGITAL_UP.
    int id;
    // A button number or an axis number, depending on the id. It can be negative: Logitech's GUIDE
    // is -5.
    int raw;
    Way way = Way::BOTH;
};

// A mapping together with everything it is expected to answer. Because it owns the mapping through
// a unique_ptr, a case can be moved but not copied.
struct ModelCase {
    std::string name;
    std::unique_ptr<QdrGamepadMapping> mapping;
    // Every input id the model knows (all others give -1) and every raw number it names (all others give
    // NONE).
    std::vector<Pair> pairs;
    // The raw button that stands for an axis when the axis is treated as a button.
    Map axisToRaw;   // axis indices 0..15; those not listed give the index itself
    // -2 is used as the marker because -1 is a real answer: PSVita gives it for all axes.
    int axisDefault; // -2: the index itself; otherwise this value
};

// Turns the rows into one expected map per direction, then asks the mapping about each number in a
// fixed range. Asking about unlisted numbers too means that an entry the mapping has but the table
// lacks also fails.
void check(const ModelCase& c) {
    SCOPED_TRACE(c.name);
    Map idToRaw;
    Map rawToId;
    for (const Pair& p : c.pairs) {
        // emplace keeps the first entry and reports a duplicate through second. Without this
        // check, a row repeated by mistake would be ignored and its value never tested.
        if (p.way != Way::RAW_TO_ID) {
            EXPECT_TRUE(idToRaw.emplace(p.id, p.raw).second) << "id listed twice: " << p.id;
        }
        if (p.way != Way::ID_TO_RAW) {
            EXPECT_TRUE(rawToId.emplace(p.raw, p.id).second) << "raw listed twice: " << p.raw;
        }
    }
    // The range starts at ANY (-2) and NONE (-1) and runs past the named ids, so that unknown ids
    // are covered at both ends.
    for (int id = -2; id <= 45; ++id) {
        auto it = idToRaw.find(id);
        EXPECT_EQ(c.mapping->getRawID(id), it == idToRaw.end() ? -1 : it->second) << "id " << id;
    }
    // Starts at -6 to include Logitech's -5 and one number below it.
    for (int raw = -6; raw <= 45; ++raw) {
        auto it = rawToId.find(raw);
        EXPECT_EQ(c.mapping->getID(raw), it == rawToId.end() ? ID::NONE : it->second) << "raw " << raw;
    }
    for (int axis = 0; axis <= 15; ++axis) {
        auto it = c.axisToRaw.find(axis);
        // A listed axis wins over the fallback, even when its value is -1, as for axis 4 of the
        // Wii remote. An unlisted axis 6 gives 6 for XInput and -1 for PSVita.
        const int fallback = c.axisDefault == -2 ? axis : c.axisDefault;
        EXPECT_EQ(c.mapping->axisIndexToRawID(axis), it == c.axisToRaw.end() ? fallback : it->second)
            << "axis " << axis;
    }
}

// Passes the attachment NONE explicitly by default. That is not the same as passing no attachment
// to create(), which leaves a Wii mapping without its sticks.
template <class T> std::unique_ptr<QdrGamepadMapping> make(std::optional<Att> a = Att::NONE) {
    return QdrGamepadMapping::create<T>(a);
}

// Models without attachments. Where the triggers are analog, as for XInput and PS4, the trigger id
// leads to the axis and the FAKE id to the button that stands for it: PS4's LEFT_TRIGGER is axis
// 3, its LEFT_TRIGGER_FAKE raw 25, and axis 3 maps to 25 as well. Where they are real buttons, as
// for OUYA, one two-way row is enough. MFi gives 4 for both ids of the left trigger, but raw 4
// leads back to NONE.
TEST(GamepadMappingTest, FixedModelsMatchTheirTables) {
    // A plain array builds its elements in place. A std::vector filled from a braced list would
    // have to copy them, which the unique_ptr inside does not allow.
    ModelCase cases[] = {
        {"XInput",
         make<qdr::XInputMapping>(),
         {{ID::A, 0},
          {ID::B, 1},
          {ID::X, 2},
          {ID::Y, 3},
          {ID::LEFT_SHOULDER, 4},
          {ID::RIGHT_SHOULDER, 5},
          {ID::BACK, 6},
          {ID::START, 7},
          {ID::LEFT_STICK_CLICK, 8},
          {ID::RIGHT_STICK_CLICK, 9},
          {ID::GUIDE, 10},
          {ID::DPAD_UP, 11},
          {ID::DPAD_DOWN, 12},
          {ID::DPAD_LEFT, 13},
          {ID::DPAD_RIGHT, 14},
          {ID::LEFT_TRIGGER, 2, Way::ID_TO_RAW},
          {ID::RIGHT_TRIGGER, 5, Way::ID_TO_RAW},
          {ID::LEFT_TRIGGER_FAKE, 19, Way::ID_TO_RAW},
          {ID::RIGHT_TRIGGER_FAKE, 20, Way::ID_TO_RAW},
          {ID::LEFT_STICK_DIGITAL_UP, 21},
          {ID::LEFT_STICK_DIGITAL_RIGHT, 24},
          {ID::LEFT_STICK_DIGITAL_DOWN, 22},
          {ID::LEFT_STICK_DIGITAL_LEFT, 23},
          {ID::RIGHT_STICK_DIGITAL_UP, 25},
          {ID::RIGHT_STICK_DIGITAL_RIGHT, 28},
          {ID::RIGHT_STICK_DIGITAL_DOWN, 26},
          {ID::RIGHT_STICK_DIGITAL_LEFT, 27},
          {ID::LEFT_TRIGGER, 19, Way::RAW_TO_ID},
          {ID::RIGHT_TRIGGER, 20, Way::RAW_TO_ID}},
         {{0, 15}, {1, 16}, {3, 17}, {4, 18}, {2, 19}, {5, 20}},
         -2},
        {"PS4",
         make<qdr::PS4Mapping>(),
         {{ID::X, 0},
          {ID::A, 1},
          {ID::B, 2},
          {ID::Y, 3},
          {ID::LEFT_SHOULDER, 4},
          {ID::RIGHT_SHOULDER, 5},
          {ID::BACK, 8},
          {ID::START, 9},
          {ID::LEFT_STICK_CLICK, 10},
          {ID::RIGHT_STICK_CLICK, 11},
          {ID::GUIDE, 12},
          {ID::LEFT_TRIGGER, 3, Way::ID_TO_RAW},
          {ID::RIGHT_TRIGGER, 4, Way::ID_TO_RAW},
          {ID::DPAD_LEFT, 15},
          {ID::DPAD_RIGHT, 16},
          {ID::DPAD_DOWN, 17},
          {ID::DPAD_UP, 18},
          {ID::LEFT_TRIGGER_FAKE, 25, Way::ID_TO_RAW},
          {ID::RIGHT_TRIGGER_FAKE, 26, Way::ID_TO_RAW},
          {34, 27},
          {35, 30},
          {36, 28},
          {37, 29},
          {38, 31},
          {39, 34},
          {40, 32},
          {41, 33}},
         {{0, 21}, {1, 22}, {2, 23}, {5, 24}, {3, 25}, {4, 26}},
         -2},
        {"OUYA",
         make<qdr::OUYAMapping>(),
         {{ID::A, 0},
          {ID::X, 3},
          {ID::Y, 4},
          {ID::B, 1},
          {ID::LEFT_SHOULDER, 6},
          {ID::RIGHT_SHOULDER, 7},
          {ID::LEFT_STICK_CLICK, 10},
          {ID::RIGHT_STICK_CLICK, 11},
          {ID::GUIDE, 2},
          {ID::LEFT_TRIGGER, 8},
          {ID::RIGHT_TRIGGER, 9},
          {ID::DPAD_LEFT, 13},
          {ID::DPAD_RIGHT, 14},
          {ID::DPAD_DOWN, 15},
          {ID::DPAD_UP, 16},
          {34, 23},
          {35, 26},
          {36, 24},
          {37, 25},
          {38, 27},
          {39, 30},
          {40, 28},
          {41, 29}},
         {{0, 19}, {1, 20}, {11, 21}, {14, 22}},
         -2},
        {"MFi",
         make<qdr::MFiMapping>(),
         {{ID::A, 6},
          {ID::B, 7},
          {ID::X, 8},
          {ID::Y, 9},
          {ID::LEFT_SHOULDER, 15},
          {ID::RIGHT_SHOULDER, 16},
          {ID::BACK, 10},
          {ID::START, 12},
          {ID::LEFT_STICK_CLICK, 13},
          {ID::RIGHT_STICK_CLICK, 14},
          {ID::GUIDE, 11},
          {ID::DPAD_UP, 17},
          {ID::DPAD_DOWN, 18},
          {ID::DPAD_LEFT, 19},
          {ID::DPAD_RIGHT, 20},
          {ID::LEFT_TRIGGER, 4, Way::ID_TO_RAW},
          {ID::LEFT_TRIGGER_FAKE, 4, Way::ID_TO_RAW},
          {ID::RIGHT_TRIGGER, 5, Way::ID_TO_RAW},
          {ID::RIGHT_TRIGGER_FAKE, 5, Way::ID_TO_RAW},
          {34, 21},
          {35, 24},
          {36, 22},
          {37, 23},
          {38, 25},
          {39, 28},
          {40, 26},
          {41, 27}},
         {},
         -2},
        {"Logitech",
         make<qdr::LogitechMapping>(),
         {{ID::X, 0},
          {ID::A, 1},
          {ID::B, 2},
          {ID::Y, 3},
          {ID::LEFT_SHOULDER, 4},
          {ID::RIGHT_SHOULDER, 5},
          {ID::LEFT_TRIGGER, 6},
          {ID::LEFT_TRIGGER_FAKE, 6, Way::ID_TO_RAW},
          {ID::RIGHT_TRIGGER, 7},
          {ID::RIGHT_TRIGGER_FAKE, 7, Way::ID_TO_RAW},
          {ID::BACK, 8},
          {ID::START, 9},
          {ID::LEFT_STICK_CLICK, 10},
          {ID::RIGHT_STICK_CLICK, 11},
          {ID::DPAD_UP, 16},
          {ID::DPAD_DOWN, 17},
          {ID::DPAD_LEFT, 18},
          {ID::DPAD_RIGHT, 19},
          {ID::GUIDE, -5},
          {34, 24},
          {35, 27},
          {36, 25},
          {37, 26},
          {38, 28},
          {39, 31},
          {40, 29},
          {41, 30}},
         {{0, 20}, {1, 21}, {2, 22}, {3, 23}},
         -2},
        // The right stick has direction buttons of its own (25-28), after the left stick's.
        {"PSVita",
         make<qdr::PSVitaMapping>(),
         {{ID::A, 6},
          {ID::B, 7},
          {ID::X, 8},
          {ID::Y, 9},
          {ID::BACK, 10},
          {ID::START, 12},
          {ID::LEFT_SHOULDER, 15},
          {ID::RIGHT_SHOULDER, 16},
          {ID::DPAD_UP, 17},
          {ID::DPAD_DOWN, 18},
          {ID::DPAD_LEFT, 19},
          {ID::DPAD_RIGHT, 20},
          {34, 21},
          {35, 24},
          {36, 22},
          {37, 23},
          {38, 25},
          {39, 28},
          {40, 26},
          {41, 27}},
         {},
         -1},
    };
    // Taken by reference, since a case cannot be copied. The trace set in check() puts the model's
    // name into any failure message.
    for (const ModelCase& c : cases) {
        check(c);
    }
}

// The same model numbers its buttons differently for each attachment: on the Wii remote, A is raw
// 2 alone, 0 with the nunchuk and 1 with the classic controller. A change to one table therefore
// says nothing about the others.
TEST(GamepadMappingTest, WiiRemotesFollowTheirAttachment) {
    // One-way rows mark ids whose raw number does not lead back. Tilt and pointer ids name axes,
    // and those numbers belong to buttons in the other direction: raw 2 of the lone Wii remote is
    // A, not TILT_PITCH. Pitch and roll also trade places, from 2 and 3 alone to 3 and 2 with the
    // nunchuk. The nunchuk's stick directions are one-way too, so raw 32 gives NONE there. An axis
    // mapped to -1 has no button standing for it.
    ModelCase cases[] = {
        {"Wii alone",
         make<qdr::WiiRemoteMapping>(Att::NONE),
         {{ID::X, 0},
          {ID::Y, 1},
          {ID::A, 2},
          {ID::B, 3},
          {ID::START, 4},
          {ID::BACK, 5},
          {ID::GUIDE, 6},
          {ID::DPAD_UP, 14},
          {ID::DPAD_DOWN, 15},
          {ID::DPAD_LEFT, 16},
          {ID::DPAD_RIGHT, 17},
          {ID::TILT_PITCH, 2, Way::ID_TO_RAW},
          {ID::TILT_ROLL, 3, Way::ID_TO_RAW}},
         {{0, 18}, {1, 19}, {4, -1}},
         -2},
        {"Wii nunchuk",
         make<qdr::WiiRemoteMapping>(Att::WII_NUNCHUCK),
         {{ID::A, 0},
          {ID::B, 1},
          {ID::LEFT_SHOULDER, 2},
          {ID::LEFT_TRIGGER, 3},
          {ID::X, 4},
          {ID::Y, 5},
          {ID::START, 6},
          {ID::BACK, 7},
          {ID::GUIDE, 8},
          {ID::DPAD_DOWN, 28},
          {ID::DPAD_UP, 29},
          {ID::DPAD_LEFT, 30},
          {ID::DPAD_RIGHT, 31},
          {ID::TILT_PITCH, 3, Way::ID_TO_RAW},
          {ID::TILT_ROLL, 2, Way::ID_TO_RAW},
          {34, 32, Way::ID_TO_RAW},
          {35, 35, Way::ID_TO_RAW},
          {36, 33, Way::ID_TO_RAW},
          {37, 34, Way::ID_TO_RAW}},
         {{0, 20}, {1, 21}, {4, -1}},
         -2},
        {"Wii classic",
         make<qdr::WiiRemoteMapping>(Att::WII_CLASSIC_CONTROLLER),
         {{ID::B, 0},
          {ID::A, 1},
          {ID::X, 2},
          {ID::Y, 3},
          {ID::LEFT_TRIGGER, 4},
          {ID::RIGHT_TRIGGER, 5},
          {ID::LEFT_SHOULDER, 6},
          {ID::RIGHT_SHOULDER, 7},
          {ID::START, 8},
          {ID::BACK, 9},
          {ID::GUIDE, 10},
          {ID::EXTRA_0, 11},
          {ID::EXTRA_1, 12},
          {ID::DPAD_DOWN, 24},
          {ID::DPAD_UP, 25},
          {ID::DPAD_LEFT, 26},
          {ID::DPAD_RIGHT, 27},
          {34, 32},
          {35, 35},
          {36, 33},
          {37, 34},
          {38, 36},
          {39, 39},
          {40, 37},
          {41, 38}},
         {{0, 20}, {1, 21}, {2, 22}, {3, 23}},
         -2},
        {"Mayflash alone",
         make<qdr::MayflashWiiRemoteMapping>(Att::NONE),
         {{ID::X, 0},
          {ID::Y, 1},
          {ID::A, 2},
          {ID::B, 3},
          {ID::BACK, 4},
          {ID::START, 5},
          {ID::GUIDE, 11},
          {ID::DPAD_UP, 22},
          {ID::DPAD_DOWN, 23},
          {ID::DPAD_LEFT, 24},
          {ID::DPAD_RIGHT, 25}},
         {{0, 16}, {1, 17}},
         -2},
        {"Mayflash nunchuk",
         make<qdr::MayflashWiiRemoteMapping>(Att::WII_NUNCHUCK),
         {{ID::X, 0},
          {ID::Y, 1},
          {ID::A, 2},
          {ID::B, 3},
          {ID::BACK, 4},
          {ID::START, 5},
          {ID::LEFT_TRIGGER, 6},
          {ID::LEFT_SHOULDER, 7},
          {ID::GUIDE, 11},
          {ID::DPAD_DOWN, 12},
          {ID::DPAD_UP, 13},
          {ID::DPAD_LEFT, 14},
          {ID::DPAD_RIGHT, 15},
          {ID::POINTER_X, 2, Way::ID_TO_RAW},
          {ID::POINTER_Y, 3, Way::ID_TO_RAW},
          {34, 26, Way::ID_TO_RAW},
          {35, 29, Way::ID_TO_RAW},
          {36, 27, Way::ID_TO_RAW},
          {37, 28, Way::ID_TO_RAW}},
         {{0, 18}, {1, 19}},
         -2},
        // The classic right stick drives its own fake buttons 20 and 21, not the face buttons 2 and 3.
        {"Mayflash classic",
         make<qdr::MayflashWiiRemoteMapping>(Att::WII_CLASSIC_CONTROLLER),
         {{ID::X, 0},
          {ID::Y, 1},
          {ID::A, 2},
          {ID::B, 3},
          {ID::LEFT_TRIGGER, 4},
          {ID::RIGHT_TRIGGER, 5},
          {ID::LEFT_SHOULDER, 6},
          {ID::RIGHT_SHOULDER, 7},
          {ID::BACK, 8},
          {ID::START, 9},
          {ID::GUIDE, 11},
          {ID::DPAD_DOWN, 12},
          {ID::DPAD_UP, 13},
          {ID::DPAD_LEFT, 14},
          {ID::DPAD_RIGHT, 15},
          {34, 26},
          {35, 29},
          {36, 27},
          {37, 28},
          {38, 30},
          {39, 33},
          {40, 31},
          {41, 32}},
         {{0, 18}, {1, 19}, {2, 20}, {3, 21}},
         -2},
    };
    // Each case has a mapping built for its attachment. Changing the attachment of an existing
    // mapping is tested separately below.
    for (const ModelCase& c : cases) {
        check(c);
    }
}

// Covers what the tables leave out: the sticks and flags of a mapping, how these follow a change
// of attachment, and which buttons stand in for analog triggers.
TEST(GamepadMappingTest, WiiFlagsSticksAndFakeAxes) {
    // Created without any attachment, the mapping reports NONE but has no sticks. Axis 0 therefore
    // gives its own index, where the table for an explicit NONE has 18. Axis 4 gives -1 in both
    // cases, and the motion flag is set either way, so neither depends on the sticks.
    auto bare = QdrGamepadMapping::create<qdr::WiiRemoteMapping>();
    EXPECT_EQ(bare->attachment, Att::NONE);
    EXPECT_EQ(bare->getAnalogStick(ID::LEFT_ANALOG_STICK), nullptr);
    EXPECT_EQ(bare->axisIndexToRawID(0), 0);
    EXPECT_EQ(bare->axisIndexToRawID(4), -1);
    EXPECT_TRUE(bare->supportsMotion);
    EXPECT_FALSE(bare->supportsPointer);

    // Starts with the classic controller, which has a right stick, so that the next change has
    // something to take away.
    auto wii = make<qdr::WiiRemoteMapping>(Att::WII_CLASSIC_CONTROLLER);
    EXPECT_NE(wii->getAnalogStick(ID::RIGHT_ANALOG_STICK), nullptr);
    // The change has to set up the sticks anew; a right stick left over from the classic
    // controller would keep reading axes the nunchuk does not have.
    wii->set_attachment(Att::WII_NUNCHUCK);
    EXPECT_EQ(wii->getAnalogStick(ID::RIGHT_ANALOG_STICK), nullptr);
    // A digital trigger read as an axis needs a button to take the value from, here raw 3. The 3
    // in the next check is an axis instead, the one that TILT_PITCH names with the nunchuk
    // attached.
    EXPECT_EQ(wii->checkForFakeAxis(ID::LEFT_TRIGGER), 3);
    EXPECT_TRUE(wii->isAxisForMotion(3));
    EXPECT_TRUE(wii->isAxisFlipped(4));
    EXPECT_FALSE(wii->isAxisFlipped(1));
    // Back on the lone remote, the left stick is its D-pad and works as buttons only. There is no
    // trigger either, so no button can stand in for one and the result is -1.
    wii->set_attachment(Att::NONE);
    EXPECT_EQ(wii->leftStick->mode, QdrAnalogToDigitalMode::ONLY_DIGITAL);
    EXPECT_EQ(wii->checkForFakeAxis(ID::LEFT_TRIGGER), -1);

    auto mf = make<qdr::MayflashWiiRemoteMapping>(Att::WII_CLASSIC_CONTROLLER);
    // The classic triggers read the trigger buttons, not the remote's d-pad.
    EXPECT_EQ(mf->checkForFakeAxis(ID::LEFT_TRIGGER), 4);
    // This is the number the classic table lists for RIGHT_TRIGGER, so the two lookups have to
    // change together.
    EXPECT_EQ(mf->checkForFakeAxis(ID::RIGHT_TRIGGER), 5);
    // EXTRA_0 belongs to the other Wii mapping, where it is raw 11 with the classic controller.
    // Here raw 11 is GUIDE.
    EXPECT_EQ(mf->getRawID(ID::EXTRA_0), -1);
    EXPECT_TRUE(mf->supportsPointer);
    // This mapping has no tilt ids. With the nunchuk attached, axis 2 is POINTER_X.
    EXPECT_FALSE(mf->isAxisForMotion(2));
    mf->set_attachment(Att::WII_NUNCHUCK);
    EXPECT_EQ(mf->checkForFakeAxis(ID::LEFT_TRIGGER), 6);

    auto vita = make<qdr::PSVitaMapping>();
    // Flipping is decided per axis: 1 and 3 are reversed, while axis 2 between them is not.
    EXPECT_TRUE(vita->isAxisFlipped(1));
    EXPECT_TRUE(vita->isAxisFlipped(3));
    EXPECT_FALSE(vita->isAxisFlipped(2));
}

// Checks the names in both directions. Two names sharing one value would fail in the loop, because
// toString can return just one of them.
TEST(GamepadInputIDTest, NamesAndEnumerations) {
    EXPECT_EQ(ID::fromStringMap().size(), 43u);
    EXPECT_EQ(ID::toStringMap().size(), 43u);
    for (const auto& [name, value] : ID::fromStringMap()) {
        EXPECT_EQ(ID::toString(value), name);
    }
    // Lookup ignores case: the lower-case "a" and the upper-case "ANY" are both found.
    EXPECT_EQ(ID::fromString("a"), 0);
    EXPECT_EQ(ID::fromString("left_stick_digital_up"), 34);
    EXPECT_EQ(ID::fromString("ANY"), -2);
    EXPECT_EQ(ID::fromString("NONE"), -1);
    EXPECT_EQ(ID::fromString(""), -1);
    // NONE is not among the 43 names, since the loop would then need toString(-1) to return it. A
    // name that is not found gives -1, which is NONE's value anyway.
    EXPECT_EQ(ID::toString(-1), std::nullopt);
    EXPECT_EQ(ID::toString(42), std::nullopt);
    // The position of a model is also the number that a DEVICE_ADDED event carries, so reordering
    // the models would change which pad a number selects.
    EXPECT_EQ(qdr::index(QdrGamepadModel::UNKNOWN), 8);
    EXPECT_EQ(qdr::index(Att::NONE), 2);
    EXPECT_EQ(qdr::toString(QdrGamepadModel::XINPUT), "XINPUT");
    const auto& stick = qdr::XInputID::LEFT_ANALOG_STICK();
    // The four raw directions have to agree with the XInput table, where the left stick uses 21 to
    // 24. The threshold of 0.5 is the one at which a stick direction starts to count as pressed.
    EXPECT_EQ(stick.toString(), "(x: 0 | y: 1 | rawUp: 21 | rawDown: 22 | rawLeft: 23 | rawRight: 24 | "
                                "digitalThreshold: 0.5 | mode: BOTH)");
}

} // namespace
