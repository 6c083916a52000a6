/*
 * Turns mouse events into clicks, hover fading and an optional on/off state. A press only sets
 * _mouseDown; the release, if the button is enabled, flips the toggled state and then runs the
 * handler. Hovering and toggling share the sprite's alpha, the first in steps of 0.2, the second
 * with fixed values. construct adds the four listeners, and destroy removes the same four and
 * drops the icon and handler.
 */
#include "engine/system/ui/QdrSystemButton.h"

#include "core/QdrClass.h"
#include "platform/events/MouseEvent.h"

using platform::MouseEvent;

void QdrSystemButton::construct(qdr::Ref<platform::BitmapData> icon, std::function<void()> upHandler_,
                                bool toggleMode_) {
    _mouseDown = false;
    toggleMode = false;
    _toggled = false;
    enabled = true;
    if (icon) {
        changeIcon(icon);
    }
    upHandler = std::move(upHandler_);
    toggleMode = toggleMode_;
    addEventListener(MouseEvent::MOUSE_UP, this, &QdrSystemButton::onMouseUp);
    addEventListener(MouseEvent::MOUSE_DOWN, this, &QdrSystemButton::onMouseDown);
    addEventListener(MouseEvent::MOUSE_OUT, this, &QdrSystemButton::onMouseOut);
    addEventListener(MouseEvent::MOUSE_OVER, this, &QdrSystemButton::onMouseOver);
}

const QdrClass* QdrSystemButton::get_qdrClass() const {
    return QdrClass::of<QdrSystemButton>();
}

void QdrSystemButton::changeIcon(const qdr::Ref<platform::BitmapData>& icon) {
    // An icon that has since moved to another parent is left there.
    if (_icon && _icon->get_parent() == this) {
        removeChild(_icon);
    }
    _icon = qdr::make<platform::Bitmap>(icon);
    addChild(_icon);
}

void QdrSystemButton::destroy() {
    removeEventListener(MouseEvent::MOUSE_UP, this, &QdrSystemButton::onMouseUp);
    removeEventListener(MouseEvent::MOUSE_DOWN, this, &QdrSystemButton::onMouseDown);
    removeEventListener(MouseEvent::MOUSE_OUT, this, &QdrSystemButton::onMouseOut);
    removeEventListener(MouseEvent::MOUSE_OVER, this, &QdrSystemButton::onMouseOver);
    _icon = nullptr;
    upHandler = nullptr;
}

void QdrSystemButton::onMouseUp(platform::Event& /*e*/) {
    if (enabled && _mouseDown) {
        // The state flips and the press is used up before the handler runs, so the handler reads
        // the new toggled value.
        set_toggled(!_toggled);
        _mouseDown = false;
        if (upHandler) {
            // The handler may drop the button's last other holder.
            const auto keep = qdr::keepAlive(this);
            // Runs a copy, because a handler that destroys the button clears upHandler while it is
            // still executing.
            std::function<void()> handler = upHandler;
            handler();
        }
    }
}

void QdrSystemButton::onMouseDown(platform::Event& /*e*/) {
    _mouseDown = true;
}

void QdrSystemButton::onMouseOver(platform::Event& /*e*/) {
    if (enabled) {
        set_alpha(get_alpha() - 0.2);
    }
}

void QdrSystemButton::onMouseOut(platform::Event& /*e*/) {
    if (enabled) {
        set_alpha(get_alpha() + 0.2);
    }
}

bool QdrSystemButton::set_toggled(bool value) {
    if (toggleMode) {
        set_alpha(value ? 0.3 : 1.0);
    }
    _toggled = value;
    return value;
}
