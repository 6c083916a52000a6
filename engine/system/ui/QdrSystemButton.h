#pragma once

#include "core/Ref.h"
#include "engine/util/IQdrDestroyable.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/events/Event.h"

#include <functional>

class QdrClass;

/// The overlay's small icon button: fades a little while hovered, calls its handler when a click that
/// started on it ends on it, and in toggle mode shows "on" by a low alpha.
class QdrSystemButton : public platform::Sprite, public IQdrDestroyable {
public:
    QdrSystemButton() = default;
    void construct(qdr::Ref<platform::BitmapData> icon = nullptr, std::function<void()> upHandler_ = nullptr,
                   bool toggleMode_ = false);
    const QdrClass* get_qdrClass() const override;

    virtual void changeIcon(const qdr::Ref<platform::BitmapData>& icon);
    void destroy() override;
    virtual void onMouseUp(platform::Event& e);
    virtual void onMouseDown(platform::Event& e);
    virtual void onMouseOver(platform::Event& e);
    virtual void onMouseOut(platform::Event& e);
    bool get_toggled() const noexcept { return _toggled; }
    virtual bool set_toggled(bool value);

    const qdr::Ref<platform::Bitmap>& get_icon() const noexcept { return _icon; }
    bool get_mouseDown() const noexcept { return _mouseDown; }

    std::function<void()> upHandler;
    bool enabled = true;
    bool toggleMode = false;

private:
    bool _toggled = false;
    qdr::Ref<platform::Bitmap> _icon;
    bool _mouseDown = false;
};
