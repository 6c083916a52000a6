/*
 * Holds a hover label for another sprite: construct takes that owner with the text and an optional
 * size, and the box consists of a background bitmap, a shadow bitmap and a text field. The
 * operations that change it are virtual, so a subclass can take over placement, sizing or the
 * reaction to the mouse, while other code reads the parts through const getters.
 */
#pragma once

#include "core/Ref.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Sprite.h"
#include "platform/events/Event.h"
#include "platform/events/MouseEvent.h"
#include "platform/geom/Point.h"
#include "platform/text/TextField.h"

#include <cstdint>
#include <optional>
#include <string>

class QdrClass;

namespace qdr {

/// A small dark box with one line of text, shown next to the pointer while the pointer is over its owner.
class TooltipOverlay : public platform::Sprite {
public:
    static constexpr std::uint32_t BG_COLOR = 0xFF3A3A3A;
    static constexpr double TEXT_ALPHA = 0.8;
    static constexpr double MARGIN_X = 10;
    static constexpr double MARGIN_Y = 10;

    // A default-constructed tooltip has no owner, no parts and a size of 0; its content is handed
    // over separately through construct.
    TooltipOverlay() = default;
    ~TooltipOverlay() override;
    void construct(Ref<platform::Sprite> Target, const std::string& Text, double Width = 0,
                   double Height = 0);
    const QdrClass* get_qdrClass() const override;

    virtual void destroy();
    virtual void resize(double Width, double Height);
    virtual void reposition(double X, double Y);
    virtual void setVisible(bool Value);
    virtual void toggleVisible();
    virtual void putOnTop();
    // Empty here, so calling it on a plain tooltip changes nothing.
    virtual void update() {}
    virtual void updateSize();
    virtual void ensureOnScreen();
    virtual void handleMouseEvents(platform::MouseEvent& e);

    Ref<platform::Sprite> owner;
    // Empty means that no limit is set, which differs from a limit of 0 by 0.
    std::optional<platform::Point> maxSize;

    // resize takes doubles, but the size is stored and returned in whole units.
    std::int32_t get_boxWidth() const noexcept { return _width; }
    std::int32_t get_boxHeight() const noexcept { return _height; }
    const Ref<platform::Bitmap>& get_background() const noexcept { return _background; }
    const Ref<platform::Bitmap>& get_shadow() const noexcept { return _shadow; }
    const Ref<platform::TextField>& get_text() const noexcept { return _text; }

private:
    void removeOwnerListeners();

    std::int32_t _width = 0;
    std::int32_t _height = 0;
    Ref<platform::Bitmap> _background;
    Ref<platform::Bitmap> _shadow;
    Ref<platform::TextField> _text;
};

} // namespace qdr
