#pragma once

#include "core/Ref.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/text/TextField.h"

#include <cstdint>
#include <string>

class QdrClass;

namespace qdr {

/// One row of the completion list: a background that shows the selection and a label.
class CompletionListEntry : public platform::Sprite {
public:
    static constexpr std::int32_t WIDTH = 150;
    static constexpr std::int32_t HEIGHT = 20;
    static constexpr std::uint32_t COLOR_NORMAL = 0xFF5F5F5F;
    static constexpr std::uint32_t COLOR_HIGHLIGHT = 0xFF6D6D6D;
    static constexpr std::int32_t GUTTER = 4;
    // Shared by every row; made with the first one.
    static Ref<platform::BitmapData>& normalBitmapData;
    static Ref<platform::BitmapData>& highlightBitmapData;

    CompletionListEntry() = default;
    void construct();
    const QdrClass* get_qdrClass() const override;

    virtual void initBitmapDatas();
    virtual void setItem(const std::string& text);
    bool get_selected() const noexcept { return _selected; }
    virtual bool set_selected(bool value);

    Ref<platform::Bitmap> background;
    Ref<platform::TextField> label;

private:
    bool _selected = false;
};

} // namespace qdr
