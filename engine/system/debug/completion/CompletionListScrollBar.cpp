/*
 * Shows which part of a list is in view by the length and position of a handle on a vertical bar.
 * It takes no input; the owner calls updateHandle after each change.
 */
#include "engine/system/debug/completion/CompletionListScrollBar.h"

#include "core/QdrClass.h"
#include "engine/math/QdrMath.h"
#include "engine/system/debug/DebuggerUtil.h"

#include <algorithm>

namespace qdr {

void CompletionListScrollBar::construct(std::int32_t x_, std::int32_t y_, std::int32_t width_,
                                        std::int32_t height_) {
    set_x(x_);
    set_y(y_);
    _barHeight = height_;
    addChild(DebuggerUtil::filledBitmap(width_, height_, BG_COLOR));
    // The handle is one pixel high, so its scaleY equals its length in pixels.
    handle = DebuggerUtil::filledBitmap(width_, 1, HANDLE_COLOR);
    addChild(handle);
}

const QdrClass* CompletionListScrollBar::get_qdrClass() const {
    return QdrClass::of<CompletionListScrollBar>();
}

void CompletionListScrollBar::updateHandle(std::int32_t firstVisible, std::int32_t items, std::int32_t rows) {
    const double h = _barHeight;
    if (items <= 0) {
        // Nothing to scroll: the handle covers the bar (h / 0 would give no usable length).
        handle->set_scaleY(h);
        handle->set_y(0);
        return;
    }
    // Each item gets an equal share of the bar. At height 100 with 20 items, 5 rows and first item
    // 10, the share is 5, the handle 25 long and its y 50.
    const double step = h / static_cast<double>(items);
    handle->set_scaleY(std::min(step * rows, h));
    handle->set_y(QdrMath::bound(step * firstVisible, 0.0, h - handle->get_scaleY()));
}

} // namespace qdr
