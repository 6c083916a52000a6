#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"
#include "platform/display/GraphicsRasterizer.h"

namespace platform {

// A display object that only draws its vector graphics.
class Shape : public DisplayObject {
public:
    Shape() : _graphics(qdr::make<Graphics>()) {}
    const Ref<Graphics>& get_graphics() const { return _graphics; }
    bool contentBounds(Rectangle& out) const override { return _graphics->bounds(out); }
    void drawContentToBitmap(BitmapData& target, const BitmapDrawParams& params) const override {
        GraphicsRasterizer::draw(*_graphics, target, params);
    }

private:
    Ref<Graphics> _graphics;
};

} // namespace platform
