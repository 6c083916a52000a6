/*
 * Exercises key input from the state machine of a single QdrInput up to the whole keyboard. Events
 * queued with pushKey or injected with send change a key's state when step() runs, and later steps
 * age the "just" states into steady ones. The number of steps between an event and its check is
 * therefore part of each expectation. The tests also cover the correction of key and character
 * code pairs, the query methods, recording and playback, and what remains after a state switch, a
 * focus loss or destroy.
 */
#include "engine/input/QdrInput.h"
#include "engine/input/keyboard/QdrKey.h"
#include "engine/input/keyboard/QdrKeyboard.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/system/Lib.h"
#include "tests/support/InputFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using S = QdrInputState;

TEST(QdrInputTest, PressAndReleaseFollowTheTransitionTable) {
    struct Row {
        std::int32_t before, afterPress, afterRelease;
    };
    // A press on a key that is already down gives PRESSED, so a repeated key-down never starts a
    // second JUST_PRESSED. In the same way, releasing a key that is already up gives RELEASED and
    // not JUST_RELEASED.
    const Row rows[] = {{S::JUST_RELEASED, S::JUST_PRESSED, S::RELEASED},
                        {S::RELEASED, S::JUST_PRESSED, S::RELEASED},
                        {S::PRESSED, S::PRESSED, S::JUST_RELEASED},
                        {S::JUST_PRESSED, S::PRESSED, S::JUST_RELEASED}};
    for (const Row& r : rows) {
        auto in = qdr::make<QdrInput>(7);
        in->current = r.before;
        in->press();
        EXPECT_EQ(in->current, r.afterPress) << r.before;
        EXPECT_EQ(in->last, r.before);
        // press() has changed current, so the starting state is put back before release() is tried
        // from it.
        in->current = r.before;
        in->release();
        EXPECT_EQ(in->current, r.afterRelease) << r.before;
    }
}

TEST(QdrInputTest, JustStatesTurnSteadyAtTheSecondUpdateAndHasStateGroupsThem) {
    auto in = qdr::make<QdrInput>(1);
    // A just state has to outlive the first update, because within a step the events come before
    // the update. If the first update already aged it, no code reading the keys after that update
    // could see JUST_PRESSED.
    in->press();
    in->update();
    EXPECT_EQ(in->current, S::JUST_PRESSED);
    in->update();
    EXPECT_EQ(in->current, S::PRESSED);
    EXPECT_TRUE(in->hasState(S::PRESSED));
    EXPECT_FALSE(in->hasState(S::JUST_PRESSED));

    // A tap between two steps never shows as just pressed.
    auto tap = qdr::make<QdrInput>(2);
    // release() stores the state it found in last, here JUST_PRESSED, while current goes on to
    // JUST_RELEASED. The first update leaves that state visible and the second turns it into
    // RELEASED.
    tap->press();
    tap->release();
    EXPECT_EQ(tap->current, S::JUST_RELEASED);
    EXPECT_EQ(tap->last, S::JUST_PRESSED);
    tap->update();
    EXPECT_EQ(tap->current, S::JUST_RELEASED);
    // The released query covers JUST_RELEASED as well, so both getters are true in this one step.
    EXPECT_TRUE(tap->get_released());
    EXPECT_TRUE(tap->get_justReleased());
    tap->update();
    EXPECT_EQ(tap->current, S::RELEASED);
    EXPECT_FALSE(tap->hasState(5));
}

TEST(QdrKeyTest, NameTablesHoldTheKeysBothWays) {
    EXPECT_EQ(QdrKey::fromStringMap().size(), 94u);
    EXPECT_EQ(QdrKey::toStringMap().size(), 94u);
    // Every code must lead back to its own name, which also proves that no two names share a code.
    for (const auto& [name, code] : QdrKey::fromStringMap()) {
        EXPECT_EQ(QdrKey::toString(code), name);
    }
    struct Case {
        const char* name;
        std::int32_t code;
    };
    // Lookup ignores case, so "a" and "A" both give 65, but it doesn't trim: "a " with its blank
    // is unknown. Unknown names give -1, the same result as "none", while "any" has its own code
    // -2.
    for (Case c : {Case{"a", 65},
                   {"A", 65},
                   {"a ", -1},
                   {"any", -2},
                   {"none", -1},
                   {"", -1},
                   {"w", 87},
                   {"Up", 38},
                   {"numpadZero", 96},
                   {"printscreen", 301},
                   {"graveaccent", 192}}) {
        EXPECT_EQ(QdrKey::fromString(c.name), c.code) << c.name;
    }
    EXPECT_EQ(QdrKey::toString(65), "A");
    EXPECT_EQ(QdrKey::toString(-2), "ANY");
    // -1 has no name in the table although "none" resolves to it, so converting to text and back
    // doesn't work for that code.
    EXPECT_EQ(QdrKey::toString(-1), std::nullopt);
    EXPECT_EQ(QdrKey::toString(300), std::nullopt);
}

// Tests built on this fixture drive the running engine's keyboard, either with SDL key events from
// pushKey or with ready-made platform events from send.
class KeyboardTest : public InputFixture {
protected:
    static void send(const char* type, int keyCode, int charCode) {
        // No SDL key produces these pairs; they come as platform events.
        platform::Lib::injectEvent(std::make_unique<platform::KeyboardEvent>(type, keyCode, charCode));
    }
    QdrKeyboard& keys() { return *QdrG::keys; }
    // The result of getKey is dereferenced unchecked, so the code must belong to a key with an
    // input. Codes such as -2 have none.
    std::int32_t state(std::int32_t code) { return keys().getKey(code)->current; }
};

TEST_F(KeyboardTest, PlatformKeysArriveUnderTheirCodes) {
    // One less than the 94 names, since ANY (-2) has a name but no input of its own.
    EXPECT_EQ(keys()._keyListArray.size(), 93u);
    EXPECT_FALSE(keys().getKey(-2));
    EXPECT_FALSE(keys().getKey(-1));
    pushKey(true, SDLK_w, SDL_SCANCODE_W);
    pushKey(true, SDLK_UP, SDL_SCANCODE_UP);
    pushKey(true, SDLK_a, SDL_SCANCODE_A);
    pushKey(true, SDLK_KP_0, SDL_SCANCODE_KP_0);
    step();
    EXPECT_TRUE(keys().justPressed->get_W());
    EXPECT_TRUE(keys().checkStatus(87, S::JUST_PRESSED));
    EXPECT_TRUE(keys().justPressed->get_UP());
    EXPECT_TRUE(keys().checkStatus(38, S::JUST_PRESSED));
    EXPECT_TRUE(keys().pressed->get_A());
    // The numpad zero and the zero of the digit row are separate keys, so pressing one must not
    // show up as the other.
    EXPECT_TRUE(keys().pressed->get_NUMPADZERO());
    EXPECT_FALSE(keys().pressed->get_ZERO());
    // The correction table maps key code 65 without a character to END, and with character 97 to
    // A. The event for this key must therefore carry its character.
    EXPECT_FALSE(keys().pressed->get_END()) << "A with its character must not read as END";
    // The first in list order (ascending codes) wins.
    EXPECT_EQ(keys().firstPressed(), 38);
    EXPECT_EQ(keys().getIsDown().size(), 4u);
}

TEST_F(KeyboardTest, TapIsJustPressedForOneStepThenJustReleasedForOne) {
    pushKey(true, SDLK_SPACE, SDL_SCANCODE_SPACE);
    step();
    EXPECT_EQ(state(32), S::JUST_PRESSED);
    EXPECT_TRUE(keys().justPressed->get_ANY());
    step();
    EXPECT_EQ(state(32), S::PRESSED);
    EXPECT_FALSE(keys().justPressed->get_ANY());
    pushKey(false, SDLK_SPACE, SDL_SCANCODE_SPACE);
    step();
    EXPECT_EQ(state(32), S::JUST_RELEASED);
    // One match is enough: ENTER was never touched, and SPACE was released in this step.
    EXPECT_TRUE(keys().anyJustReleased(std::vector<std::int32_t>{QdrKey::ENTER, QdrKey::SPACE}));
    step();
    EXPECT_EQ(state(32), S::RELEASED);

    // Down and up before one step: just released, never just pressed.
    pushKey(true, SDLK_x, SDL_SCANCODE_X);
    pushKey(false, SDLK_x, SDL_SCANCODE_X);
    step();
    EXPECT_EQ(state(QdrKey::X), S::JUST_RELEASED);
    step();
    EXPECT_EQ(state(QdrKey::X), S::RELEASED);
}

TEST_F(KeyboardTest, KeyHeldAcrossAStateSwitchReadsJustReleasedOnce) {
    pushKey(true, SDLK_d, SDL_SCANCODE_D);
    step();
    step();
    // The second step takes D past JUST_PRESSED, so the switch below meets a key in its steady
    // state.
    ASSERT_EQ(state(QdrKey::D), S::PRESSED);
    std::vector<std::int32_t> seen;
    // The probe notes the state of D once in each step of the new state. The switch lets go of
    // held keys, so the three steps give JUST_RELEASED once and then RELEASED twice, though no
    // key-up event was sent.
    QdrG::switchState(qdr::make<ProbeState>([&] { seen.push_back(state(QdrKey::D)); }));
    step();
    step();
    step();
    EXPECT_EQ(seen, (std::vector<std::int32_t>{S::JUST_RELEASED, S::RELEASED, S::RELEASED}));
    // Still physically held: only a new key-down presses it again.
    pushKey(true, SDLK_d, SDL_SCANCODE_D);
    step();
    EXPECT_EQ(state(QdrKey::D), S::JUST_PRESSED);
}

TEST_F(KeyboardTest, CorrectionTableResolvesCharAndKeyCodePairs) {
    struct Case {
        int charCode, keyCode, pressed;
    };
    // The character code decides between keys that share a key code: 38 with character 49 is ONE,
    // and 38 without a character is UP. A pressed value of -1 marks a pair that must not press any
    // key.
    const Case cases[] = {{0, 69, -1},
                          {49, 38, QdrKey::ONE},
                          {0, 38, QdrKey::UP},
                          {0, 80, QdrKey::F1},
                          {0, 90, QdrKey::F11},
                          {0, 123, QdrKey::F12},
                          {42, 74, QdrKey::NUMPADMULTIPLY},
                          {47, 79, QdrKey::SLASH},
                          {0, 65, QdrKey::END},
                          {97, 65, QdrKey::A},
                          {0, 266, QdrKey::DELETE},
                          {126, 233, QdrKey::GRAVEACCENT},
                          {57, 73, QdrKey::NUMPADNINE},
                          {48, 64, QdrKey::NUMPADZERO},
                          {56, 95, QdrKey::EIGHT},
                          {0, 91, -1}};
    EXPECT_EQ(keys()._nativeCorrection.size(), 45u);
    for (const Case& c : cases) {
        send(platform::KeyboardEvent::KEY_DOWN, c.keyCode, c.charCode);
        step();
        const std::vector<qdr::Ref<QdrInput>> down = keys().getIsDown();
        if (c.pressed < 0) {
            EXPECT_TRUE(down.empty()) << c.charCode << "_" << c.keyCode;
        } else {
            ASSERT_EQ(down.size(), 1u) << c.charCode << "_" << c.keyCode;
            EXPECT_EQ(down[0]->ID, c.pressed) << c.charCode << "_" << c.keyCode;
        }
        // The key-up carries the same pair, so it has to resolve to the same key as the key-down.
        // Otherwise that key would stay down and the next row would find two. The two steps take
        // it through JUST_RELEASED to RELEASED.
        send(platform::KeyboardEvent::KEY_UP, c.keyCode, c.charCode);
        step();
        step();
    }
}

TEST_F(KeyboardTest, QueriesSkipCodesWithoutInputs) {
    pushKey(true, SDLK_s, SDL_SCANCODE_S);
    step();
    EXPECT_FALSE(keys().checkKeyArrayState(nullptr, S::PRESSED));
    EXPECT_FALSE(keys().checkKeyArrayState(std::vector<std::int32_t>{}, S::PRESSED));
    // ANY is not expanded in this query: S is down, and the answer is still false.
    EXPECT_FALSE(keys().checkKeyArrayState(std::vector<std::int32_t>{QdrKey::ANY}, S::PRESSED));
    // 999 has no input and is passed over, so S decides the result. S is JUST_PRESSED at this
    // point, which counts as PRESSED too.
    EXPECT_TRUE(keys().checkKeyArrayState(std::vector<std::int32_t>{999, QdrKey::S}, S::PRESSED));
    // A code without an input is in no state at all, not even RELEASED.
    EXPECT_FALSE(keys().checkStatus(999, S::RELEASED));
    const std::vector<std::int32_t> anyKey{QdrKey::ANY};
    platform::KeyboardEvent e(platform::KeyboardEvent::KEY_DOWN, 1, 0);
    // Unlike checkKeyArrayState, inKeyArray lets ANY in the list match the event, whatever its key
    // code; here that is 1.
    EXPECT_TRUE(keys().inKeyArray(&anyKey, e));
    EXPECT_FALSE(keys().inKeyArray(nullptr, e));
    EXPECT_EQ(keys().firstJustReleased(), -1);
}

TEST_F(KeyboardTest, DisabledKeyboardIgnoresEventsButNotDirectUpdates) {
    // The flag gates the event path only. updateKeyStates writes to the input directly and works
    // while the keyboard is disabled.
    keys().enabled = false;
    pushKey(true, SDLK_a, SDL_SCANCODE_A);
    step();
    EXPECT_EQ(state(QdrKey::A), S::RELEASED);
    keys().updateKeyStates(QdrKey::A, true);
    EXPECT_EQ(state(QdrKey::A), S::JUST_PRESSED);
}

TEST_F(KeyboardTest, PreventDefaultKeysStopTheEventForLaterListeners) {
    int later = 0;
    auto key = platform::Lib::stage().addEventListener(platform::KeyboardEvent::KEY_DOWN,
                                                       [&](platform::Event&) { ++later; });
    pushKey(true, SDLK_a, SDL_SCANCODE_A);
    step();
    // The keyboard still takes in B itself, but the event stops there. The counter therefore holds
    // only the earlier A, which was not in the list.
    keys().preventDefaultKeys = {QdrKey::B};
    pushKey(true, SDLK_b, SDL_SCANCODE_B);
    step();
    EXPECT_EQ(later, 1);
    EXPECT_EQ(state(QdrKey::B), S::JUST_PRESSED);
    // The listener refers to the local counter, so it has to be gone before the test returns.
    platform::Lib::stage().removeEventListener(platform::KeyboardEvent::KEY_DOWN, key);
}

TEST_F(KeyboardTest, RecordAndPlayback) {
    // With every key at rest there is nothing to record, and the result is empty instead of a list
    // of length zero.
    EXPECT_EQ(keys().record(), std::nullopt);
    pushKey(true, SDLK_SPACE, SDL_SCANCODE_SPACE);
    step();
    step();
    pushKey(true, SDLK_a, SDL_SCANCODE_A);
    step();
    const auto rec = keys().record();
    ASSERT_TRUE(rec);
    ASSERT_EQ(rec->size(), 2u);
    EXPECT_EQ((*rec)[0].code, 32);
    EXPECT_EQ((*rec)[0].value, S::PRESSED);
    EXPECT_EQ((*rec)[1].code, 65);
    EXPECT_EQ((*rec)[1].value, S::JUST_PRESSED);

    // Two steps after the reset bring the released keys from JUST_RELEASED to RELEASED before
    // playback starts.
    keys().reset();
    step();
    step();
    // Playback writes current and leaves last alone until the next update copies the state over.
    // The entry for 12345 has no input and is skipped.
    keys().playback({{QdrKey::Z, S::PRESSED}, {12345, S::PRESSED}});
    EXPECT_EQ(state(QdrKey::Z), S::PRESSED);
    EXPECT_EQ(keys().getKey(QdrKey::Z)->last, S::RELEASED);
    keys().update();
    EXPECT_EQ(keys().getKey(QdrKey::Z)->last, S::PRESSED);
}

TEST_F(KeyboardTest, FocusLossReleasesAndDestroyStopsListening) {
    pushKey(true, SDLK_a, SDL_SCANCODE_A);
    step();
    // Focus loss releases the held keys at once; no step is needed before the check.
    keys().onFocusLost();
    EXPECT_EQ(state(QdrKey::A), S::JUST_RELEASED);
    // This reference keeps the keyboard alive for the checks after destroy. Destroy may be called
    // again, and afterwards lookups come back empty and queries false.
    qdr::Ref<QdrKeyboard> kb = QdrG::keys;
    kb->destroy();
    kb->destroy();
    EXPECT_FALSE(kb->getKey(QdrKey::A));
    EXPECT_FALSE(kb->pressed->get_ANY());
    pushKey(true, SDLK_a, SDL_SCANCODE_A);
    step();
    EXPECT_FALSE(platform::Lib::stage().hasEventListener(platform::KeyboardEvent::KEY_DOWN));
}

} // namespace
