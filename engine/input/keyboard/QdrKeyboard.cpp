/*
 * Creates one input for each named key, then fills a table that corrects key codes the platform
 * reports differently. Incoming events are resolved through that table, while record and playback
 * copy key states out of and back into the inputs.
 */
#include "engine/input/keyboard/QdrKeyboard.h"

#include "platform/events/KeyboardEvent.h"

void QdrKeyboard::construct() {
    QdrKeyManager::construct();
    for (const auto& [code, name] : QdrKey::toStringMap()) {
        // ANY is in the name map but stands for no single key, so it gets no input.
        if (code != QdrKey::ANY && code != QdrKey::NONE) {
            addInput(code);
        }
    }
    auto& c = _nativeCorrection;
    // Assigning replaces the whole table, so the entries added by the loops below must come after
    // it.
    c = {{"0_64", QdrKey::INSERT},      {"0_65", QdrKey::END},           {"0_67", QdrKey::PAGEDOWN},
         {"0_69", QdrKey::NONE},        {"0_73", QdrKey::PAGEUP},        {"0_266", QdrKey::DELETE},
         {"123_222", QdrKey::LBRACKET}, {"125_187", QdrKey::RBRACKET},   {"126_233", QdrKey::GRAVEACCENT},
         {"48_224", QdrKey::ZERO},      {"49_38", QdrKey::ONE},          {"50_233", QdrKey::TWO},
         {"51_34", QdrKey::THREE},      {"52_222", QdrKey::FOUR},        {"53_40", QdrKey::FIVE},
         {"54_189", QdrKey::SIX},       {"55_232", QdrKey::SEVEN},       {"56_95", QdrKey::EIGHT},
         {"57_231", QdrKey::NINE},      {"43_75", QdrKey::NUMPADPLUS},   {"45_77", QdrKey::NUMPADMINUS},
         {"47_79", QdrKey::SLASH},      {"46_78", QdrKey::NUMPADPERIOD}, {"42_74", QdrKey::NUMPADMULTIPLY}};
    // "0_80" ... "0_90" are F1 ... F11; "48_64" ... "57_73" the keypad digits.
    for (int n = 0; n <= 10; ++n) {
        // Relies on F1 to F11 having consecutive codes: n = 10 maps "0_90" to F1 + 10.
        c.emplace("0_" + std::to_string(80 + n), QdrKey::F1 + n);
    }
    for (int n = 0; n <= 9; ++n) {
        c.emplace(std::to_string(48 + n) + "_" + std::to_string(64 + n), QdrKey::NUMPADZERO + n);
    }
}

std::int32_t QdrKeyboard::resolveKeyCode(const platform::KeyboardEvent& event) const {
    // A charCode of 48 with keyCode 224 forms "48_224" and resolves to ZERO; a pair not in the
    // table keeps its keyCode.
    auto it = _nativeCorrection.find(std::to_string(event.charCode) + "_" + std::to_string(event.keyCode));
    return it == _nativeCorrection.end() ? event.keyCode : it->second;
}

std::optional<std::vector<qdr::CodeValuePair>> QdrKeyboard::record() const {
    std::optional<std::vector<qdr::CodeValuePair>> data;
    for (std::size_t i = 0; i < _keyListArray.size(); ++i) {
        const qdr::Ref<QdrInput>& input = _keyListArray[i];
        // Empty slots are skipped, and a key released this frame counts as up.
        if (!input || input->current == QdrInputState::RELEASED ||
            input->current == QdrInputState::JUST_RELEASED) {
            continue;
        }
        if (!data) {
            data.emplace();
        }
        data->emplace_back(input->ID, input->current);
    }
    return data;
}

void QdrKeyboard::playback(const std::vector<qdr::CodeValuePair>& record) {
    for (std::size_t i = 0; i < record.size(); ++i) {
        // Codes without an input are ignored. Keys missing from the record keep their current
        // state, so playback alone does not release them.
        if (QdrInput* input = findKey(record[i].code)) {
            input->current = record[i].value;
        }
    }
}
