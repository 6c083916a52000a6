#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/geom/Rectangle.h"

#include <functional>
#include <utility>

namespace platform {

/// A display object that draws itself with GL. While the renderer draws the display list it calls `render`
/// in display-list order, with everything below already drawn and the GL context current: the target's
/// framebuffer bound with its viewport, and GL otherwise in its default state (no program, no blending,
/// texture unit 0 active with no sampler object, an empty vertex array of the renderer's; under a scroll
/// rectangle that clips with a scissor, the scissor test is on with that clip). The rectangle is the
/// target's area in pixels. Whatever framebuffer the callback leaves bound is where the drawing above it
/// goes. Position, scale and alpha do not apply; an invisible one is not called.
class DirectRenderer : public DisplayObject {
public:
    using RenderFunction = std::function<void(const Rectangle& area)>;

    DirectRenderer() : DisplayObject(Content::Direct) {}

    const RenderFunction& get_render() const { return _render; }
    void set_render(RenderFunction f) { _render = std::move(f); }

private:
    RenderFunction _render;
};

} // namespace platform
