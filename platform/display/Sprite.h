#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Graphics.h"
#include "platform/display/LoaderInfo.h"

namespace platform {

// A container with its own vector drawing, drawn below its children.
class Sprite : public DisplayObjectContainer {
public:
    Sprite() : _graphics(qdr::make<Graphics>()) {}
    const Ref<Graphics>& get_graphics() const { return _graphics; }
    bool contentBounds(Rectangle& out) const override { return _graphics->bounds(out); }

private:
    Ref<Graphics> _graphics;
};

// The root movie clip (`Lib.current`).
class MovieClip : public Sprite {
public:
    const Ref<LoaderInfo>& get_loaderInfo() const { return _loaderInfo; }
    void set_loaderInfo(const Ref<LoaderInfo>& value) { _loaderInfo = value; }

private:
    Ref<LoaderInfo> _loaderInfo;
};

} // namespace platform
