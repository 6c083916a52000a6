/*
 * Holds a shared reference to a bitmap with its smoothing and snapping settings, and reports the
 * bitmap's size as its content bounds.
 */
#pragma once

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"

#include <string>

namespace platform {

/// Shows one bitmap at its pixel size from the local origin; the bitmap may be swapped at any time.
class Bitmap : public DisplayObject {
public:
    Bitmap() : DisplayObject(Content::Bitmap) {}
    void construct(qdr::Ref<BitmapData> bitmapData = nullptr, std::string pixelSnapping = "auto",
                   bool smoothing = false) {
        _bitmapData = std::move(bitmapData);
        _pixelSnapping = std::move(pixelSnapping);
        _smoothing = smoothing;
    }
    const qdr::Ref<BitmapData>& get_bitmapData() const { return _bitmapData; }
    // No size is stored here, so the next contentBounds call already answers for the new bitmap.
    void set_bitmapData(qdr::Ref<BitmapData> b) { _bitmapData = std::move(b); }
    bool get_smoothing() const { return _smoothing; }
    void set_smoothing(bool s) { _smoothing = s; }
    const std::string& get_pixelSnapping() const { return _pixelSnapping; }

    bool contentBounds(Rectangle& out) const override {
        // Without a bitmap, or with an empty or disposed one (0 x 0), there are no bounds and
        // `out` is left untouched.
        if (!_bitmapData || _bitmapData->get_width() <= 0 || _bitmapData->get_height() <= 0) {
            return false;
        }
        // In local pixels: a 40 x 30 bitmap gives (0, 0, 40, 30), before any scaling.
        out = Rectangle(0, 0, _bitmapData->get_width(), _bitmapData->get_height());
        return true;
    }

private:
    qdr::Ref<BitmapData> _bitmapData;
    std::string _pixelSnapping = "auto";
    bool _smoothing = false;
};

} // namespace platform
