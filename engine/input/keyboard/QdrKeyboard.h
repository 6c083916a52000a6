#pragma once

#include "engine/input/QdrKeyManager.h"
#include "engine/input/keyboard/QdrKeyList.h"
#include "engine/system/replay/CodeValuePair.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

/// The keyboard: one input per named key (ascending code order), with the platform's key codes corrected
/// through a fixed table of "charCode_keyCode" strings, and record/playback of the keys that are down.
class QdrKeyboard : public QdrKeyManager<QdrKeyList> {
public:
    QdrKeyboard() = default;
    void construct();
    const QdrClass* get_qdrClass() const override;

    std::unordered_map<std::string, std::int32_t> _nativeCorrection;

    void onKeyUp(platform::KeyboardEvent& event) override { QdrKeyManager::onKeyUp(event); }
    void onKeyDown(platform::KeyboardEvent& event) override { QdrKeyManager::onKeyDown(event); }
    std::int32_t resolveKeyCode(const platform::KeyboardEvent& event) const override;
    // The state of every key that is down, in list order; none when no key is down.
    virtual std::optional<std::vector<qdr::CodeValuePair>> record() const;
    // Writes recorded states into the inputs, leaving their previous states alone.
    virtual void playback(const std::vector<qdr::CodeValuePair>& record);
};
