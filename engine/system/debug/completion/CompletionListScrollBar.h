#pragma once

#include "core/Ref.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Sprite.h"

#include <cstdint>

class QdrClass;

namespace qdr {

/// The thin bar at the completion list's right: a track and a handle as long as the share of items shown.
class CompletionListScrollBar : public platform::Sprite {
public:
    static constexpr std::uint32_t BG_COLOR = 0xFF444444;
    static constexpr std::uint32_t HANDLE_COLOR = 0xFF222222;

    CompletionListScrollBar() = default;
    void construct(std::int32_t x_ = 0, std::int32_t y_ = 0, std::int32_t width_ = 1,
                   std::int32_t height_ = 1);
    const QdrClass* get_qdrClass() const override;

    virtual void updateHandle(std::int32_t firstVisible, std::int32_t items, std::int32_t rows);

    Ref<platform::Bitmap> handle;

private:
    double _barHeight = 0;
};

} // namespace qdr
