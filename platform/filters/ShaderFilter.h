#pragma once

#include "platform/filters/BitmapFilter.h"

#include <memory>
#include <string>
#include <utility>

namespace platform {

/// A filter that runs a fragment shader over what its display object draws. The object and its children
/// are drawn into a transparent target the size of the one they are on; the shader then draws that target
/// back through itself. Its contract is the post-processing passes': `uImage0` (unit 0) holds the drawing,
/// premultiplied, sampled at `vTexCoord` (0..1 across the target, v = 0 at the bottom); `uResolution` is
/// the target's size in pixels; the output is premultiplied and blends normally. The source may be in the
/// older GLSL dialect. A source that does not compile or link is reported once and the object is drawn
/// unfiltered. Filters apply in list order.
class ShaderFilter : public BitmapFilter {
public:
    void construct(std::string fragmentSource) { _fragmentSource = std::move(fragmentSource); }
    const std::string& get_fragmentSource() const { return _fragmentSource; }

    // The renderer's compiled program (opaque here).
    const std::shared_ptr<void>& get_programSlot() const { return _programSlot; }
    void set_programSlot(std::shared_ptr<void> slot) const { _programSlot = std::move(slot); }

private:
    std::string _fragmentSource;
    mutable std::shared_ptr<void> _programSlot;
};

} // namespace platform
