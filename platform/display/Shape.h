#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"

namespace platform {

// A display object that only draws its vector graphics.
class Shape : public DisplayObject {
public:
    Shape() : DisplayObject(Content::Shape), _graphics(qdr::make<Graphics>()) {}
    const qdr::Ref<Graphics>& get_graphics() const { return _graphics; }
    bool contentBounds(Rectangle& out) const override { return _graphics->bounds(out); }

private:
    qdr::Ref<Graphics> _graphics;
};

} // namespace platform
