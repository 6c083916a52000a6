/*
 * Makes the text fields, icons and filled bitmaps that the debug overlay is put together from, so
 * that its parts share one look.
 */
#include "engine/system/debug/DebuggerUtil.h"

#include "core/QdrClass.h"
#include "engine/system/QdrAssets.h"
#include "platform/text/TextFieldAutoSize.h"
#include "platform/text/TextFormat.h"

namespace qdr {

Ref<platform::TextField> DebuggerUtil::createTextField(double X, double Y, std::uint32_t Color,
                                                       std::int32_t Size) {
    Ref<platform::TextField> field = qdr::make<platform::TextField>();
    return initTextField(field, X, Y, Color, Size);
}

void DebuggerUtil::initField(platform::TextField& field, double X, double Y, std::uint32_t Color,
                             std::int32_t Size) {
    field.set_x(X);
    field.set_y(Y);
    field.set_multiline(false);
    field.set_wordWrap(false);
    field.set_embedFonts(true);
    field.set_selectable(false);
    // Color is split in two, since the format gets only RGB: 0x80FF0000 gives the format 0xFF0000
    // and the field an alpha of 128 / 255, about 0.5.
    field.set_defaultTextFormat(
        platform::TextFormat(QdrAssets::FONT_DEBUGGER, static_cast<double>(Size), Color & 0xFFFFFFu));
    field.set_alpha(static_cast<double>((Color >> 24) & 0xFFu) / 255.0);
    field.set_autoSize(platform::TextFieldAutoSize::LEFT);
}

Ref<platform::BitmapData> DebuggerUtil::createIcon(std::string_view className) {
    const QdrClass* cls = QdrClass::find(className);
    if (!cls) {
        return nullptr;
    }
    // `made` holds the new object during the type check. If it is no bitmap, the result is null
    // and `made` drops its reference on return.
    Ref<QdrRefCounted> made = cls->createInstance({0, 0});
    auto* bitmap = dynamic_cast<platform::BitmapData*>(made.get());
    return bitmap ? qdr::self<platform::BitmapData>(bitmap) : nullptr;
}

Ref<platform::Bitmap> DebuggerUtil::filledBitmap(int width, int height, std::uint32_t argb) {
    // The cast only changes the type: 0xFF000000 is passed as -16777216, the same 32 bits.
    return qdr::make<platform::Bitmap>(
        qdr::make<platform::BitmapData>(width, height, true, static_cast<std::int32_t>(argb)));
}

} // namespace qdr
