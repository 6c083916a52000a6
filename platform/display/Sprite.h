#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Graphics.h"

namespace platform {

/// A container with its own vector drawing, drawn below its children.
class Sprite : public DisplayObjectContainer {
public:
    Sprite() : DisplayObjectContainer(Content::Sprite), _graphics(qdr::make<Graphics>()) {}
    const qdr::Ref<Graphics>& get_graphics() const { return _graphics; }
    bool contentBounds(Rectangle& out) const override { return _graphics->bounds(out); }

private:
    qdr::Ref<Graphics> _graphics;
};

} // namespace platform
