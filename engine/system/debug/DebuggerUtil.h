#pragma once

#include "core/Ref.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/text/TextField.h"

#include <cstdint>
#include <string_view>

namespace qdr {

/// What the overlay's text fields and icons share: the debugger font, white, not selectable, sized to the
/// text; icons made from their registered image classes.
class DebuggerUtil {
public:
    DebuggerUtil() = delete;

    static Ref<platform::TextField> createTextField(double X = 0, double Y = 0,
                                                    std::uint32_t Color = 0xFFFFFFFF, std::int32_t Size = 12);
    // Sets up `field` and returns it: position, single line, no wrap, embedded fonts, not selectable, the
    // debugger font at Size in Color's RGB, Color's alpha byte as the field's alpha, sized from the left.
    template <class T>
    static const Ref<T>& initTextField(const Ref<T>& field, double X = 0, double Y = 0,
                                       std::uint32_t Color = 0xFFFFFFFF, std::int32_t Size = 12) {
        if (field) {
            initField(*field, X, Y, Color, Size);
        }
        return field;
    }
    static const Ref<platform::BitmapData>& fixSize(const Ref<platform::BitmapData>& bitmapData) {
        return bitmapData;
    }
    // A new instance of the image class registered under `className`, made with width and height 0 (the
    // picture decides the size), or null when no such class gives a bitmap.
    static Ref<platform::BitmapData> createIcon(std::string_view className);
    // A bitmap over a new width x height picture filled with `argb`: the stretched pieces of the panels.
    static Ref<platform::Bitmap> filledBitmap(int width, int height, std::uint32_t argb);

private:
    static void initField(platform::TextField& field, double X, double Y, std::uint32_t Color,
                          std::int32_t Size);
};

} // namespace qdr
