#pragma once

#include "core/Ref.h"
#include "engine/input/IQdrInputManager.h"
#include "engine/input/QdrBaseKeyList.h"
#include "engine/input/QdrInput.h"
#include "engine/input/QdrInputState.h"
#include "engine/input/QdrStageListeners.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform {
class Event;
class KeyboardEvent;
} // namespace platform

/// One input per key code, pressed and released by the stage's key events and stepped once per step.
/// The key lists live in QdrKeyManager<KeyList>; everything else is here.
class QdrKeyManagerBase : public IQdrInputManager {
public:
    // Key codes shared with QdrKey.
    static constexpr std::int32_t ANY = -2;
    static constexpr std::int32_t NONE = -1;

    QdrKeyManagerBase() = default;
    // Listens for "keyDown" then "keyUp" on the stage.
    void construct();

    bool enabled = true;
    std::vector<std::int32_t> preventDefaultKeys;
    // Every input in creation order; iteration goes through this list.
    std::vector<qdr::Ref<QdrInput>> _keyListArray;
    std::unordered_map<std::int32_t, qdr::Ref<QdrInput>> _keyListMap;

    virtual bool anyPressed(const std::vector<std::int32_t>* keys) const;
    virtual bool anyJustPressed(const std::vector<std::int32_t>* keys) const;
    virtual bool anyJustReleased(const std::vector<std::int32_t>* keys) const;
    bool anyPressed(const std::vector<std::int32_t>& keys) const { return anyPressed(&keys); }
    bool anyJustPressed(const std::vector<std::int32_t>& keys) const { return anyJustPressed(&keys); }
    bool anyJustReleased(const std::vector<std::int32_t>& keys) const { return anyJustReleased(&keys); }
    virtual std::int32_t firstPressed() const;
    virtual std::int32_t firstJustPressed() const;
    virtual std::int32_t firstJustReleased() const;
    virtual bool checkStatus(std::int32_t code, std::int32_t status) const;
    // A new list of every input that is down, in list order.
    virtual std::vector<qdr::Ref<QdrInput>> getIsDown() const;
    // Drops the inputs and stops listening: a key event arriving later changes nothing.
    void destroy() override;
    void reset() override;
    void update() override;
    virtual bool checkKeyArrayState(const std::vector<std::int32_t>* keys, std::int32_t state) const;
    bool checkKeyArrayState(const std::vector<std::int32_t>& keys, std::int32_t state) const {
        return checkKeyArrayState(&keys, state);
    }
    virtual void onKeyUp(platform::KeyboardEvent& event);
    virtual void onKeyDown(platform::KeyboardEvent& event);
    virtual void handlePreventDefaultKeys(std::int32_t code, platform::KeyboardEvent& event);
    virtual bool inKeyArray(const std::vector<std::int32_t>* keys,
                            const platform::KeyboardEvent& event) const;
    virtual std::int32_t resolveKeyCode(const platform::KeyboardEvent& event) const;
    virtual void updateKeyStates(std::int32_t code, bool down);
    void onFocus() override {}
    void onFocusLost() override { reset(); }
    virtual qdr::Ref<QdrInput> getKey(std::int32_t code) const;

protected:
    // Adds an input for `code` to the list and the map.
    void addInput(std::int32_t code);
    QdrInput* findKey(std::int32_t code) const;

private:
    // Typed listeners: only keyboard events carry codes, anything else under these type names never comes.
    void keyEvent(platform::KeyboardEvent& event, bool down);
    void handleKeyDownEvent(platform::KeyboardEvent& event) { keyEvent(event, true); }
    void handleKeyUpEvent(platform::KeyboardEvent& event) { keyEvent(event, false); }
    std::int32_t firstWith(bool (*match)(std::int32_t)) const;

    QdrStageListeners _listeners;
};

/// The key manager with its three key lists of type KeyList, made in the order pressed, justPressed,
/// justReleased.
template <class KeyList> class QdrKeyManager : public QdrKeyManagerBase {
public:
    void construct() {
        QdrKeyManagerBase::construct();
        pressed = qdr::make<KeyList>(QdrInputState::PRESSED, this);
        justPressed = qdr::make<KeyList>(QdrInputState::JUST_PRESSED, this);
        justReleased = qdr::make<KeyList>(QdrInputState::JUST_RELEASED, this);
    }

    qdr::Ref<KeyList> pressed;
    qdr::Ref<KeyList> justPressed;
    qdr::Ref<KeyList> justReleased;
};
