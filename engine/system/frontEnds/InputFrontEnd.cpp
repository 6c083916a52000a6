/*
 * Passes resets, steps, focus changes and destruction on to the listed input managers in list
 * order, and holds the slot through which the engine state reaches this front end. A state switch
 * goes through the same reset, but only while resetOnStateSwitch is set.
 */
#include "engine/system/frontEnds/InputFrontEnd.h"

#include "engine/system/QdrEngineState.h"
#include "engine/system/frontEnds/FrontEndUtil.h"

namespace qdr {

void InputFrontEnd::reset() {
    // The size is read each turn and the entry is held in its own Ref, so a manager may append to
    // the list during the call.
    for (std::size_t i = 0; i < list.size(); ++i) {
        Ref<IQdrInputManager> m = list[i];
        m->reset();
    }
}

void InputFrontEnd::update() {
    for (std::size_t i = 0; i < list.size(); ++i) {
        Ref<IQdrInputManager> m = list[i];
        m->update();
    }
}

void InputFrontEnd::onFocus() {
    for (std::size_t i = 0; i < list.size(); ++i) {
        Ref<IQdrInputManager> m = list[i];
        m->onFocus();
    }
}

void InputFrontEnd::onFocusLost() {
    for (std::size_t i = 0; i < list.size(); ++i) {
        Ref<IQdrInputManager> m = list[i];
        m->onFocusLost();
    }
}

void InputFrontEnd::onStateSwitch() {
    if (resetOnStateSwitch) {
        reset();
    }
}

void InputFrontEnd::destroy() {
    for (std::size_t i = 0; i < list.size(); ++i) {
        Ref<IQdrInputManager> m = list[i];
        if (m) {
            m->destroy();
        }
    }
}

bool InputFrontEnd::hasClassOf(const IQdrInputManager& manager) const {
    for (const Ref<IQdrInputManager>& m : list) {
        if (m && frontEndSameSimpleName(*m, manager)) {
            return true;
        }
    }
    return false;
}

} // namespace qdr

namespace {
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<qdr::InputFrontEnd>> engineStateInputs{"QdrEngineState::inputs"};
} // namespace

// Returns the slot itself by reference, so assigning to the result replaces the front end.
qdr::Ref<qdr::InputFrontEnd>& QdrEngineState::inputs() {
    return engineStateInputs.value;
}
