/*
 * Links a tool to its window, which init() must do before setCursor() can register an image there.
 * A button click goes back to the window, which decides what becomes active.
 */
#include "engine/system/debug/interaction/tools/Tool.h"

#include "core/QdrClass.h"
#include "engine/system/debug/DebuggerUtil.h"
#include "engine/system/debug/Tooltip.h"
#include "engine/system/debug/interaction/Interaction.h"

namespace qdr {

const QdrClass* Tool::get_qdrClass() const {
    return QdrClass::of<Tool>();
}

Tool& Tool::init(Interaction* brain) {
    _brain = brain;
    return *this;
}

bool Tool::isActive() const {
    return _brain && _brain->activeTool.get() == this && _brain->get_visible();
}

void Tool::setButton(std::string_view iconClass) {
    Ref<platform::BitmapData> icon = DebuggerUtil::createIcon(iconClass);
    // The callback holds a raw `this`, so it must not run after the tool is gone.
    button = qdr::make<QdrSystemButton>(
        icon, [this] { onButtonClicked(); }, true);
    button->set_toggled(true);
    // The name and shortcut are read once, so they must be set before this call.
    std::string text = _name;
    if (_shortcut) {
        text = _name + " (" + *_shortcut + ")";
    }
    Tooltip::add(button, text);
}

void Tool::setCursor(const Ref<platform::BitmapData>& icon) {
    cursor = icon;
    if (_brain) {
        _brain->registerCustomCursor(_name, cursor);
    }
}

void Tool::onButtonClicked() {
    if (_brain) {
        _brain->setActiveTool(this);
    }
}

} // namespace qdr
