/*
 * Keeps spare bitmaps in one static list, newest first, so they can be reused instead of
 * allocated. put adds at the front, get removes the first fit so that it cannot be handed out
 * again, and disposeTail drops from the back when the limit is reached or lowered. The list and
 * its limit live in static slots.
 */
#include "engine/util/QdrBitmapDataPool.h"

#include "engine/system/QdrStaticSlot.h"
#include "platform/geom/Rectangle.h"

#include <algorithm>

namespace {
QDR_BASE_SLOT QdrStaticSlot<std::list<qdr::Ref<platform::BitmapData>>> bitmapDataPoolList{
    "QdrBitmapDataPool::list", [] { return std::list<qdr::Ref<platform::BitmapData>>(); },
    QdrStaticRegistry::Kind::BASE};
QDR_STATE_SLOT QdrStaticSlot<std::int32_t> bitmapDataPoolMaxLength{"QdrBitmapDataPool::maxLength",
                                                                   [] { return 8; }};
} // namespace

std::list<qdr::Ref<platform::BitmapData>>& QdrBitmapDataPool::list() {
    return bitmapDataPoolList.value;
}

std::int32_t& QdrBitmapDataPool::maxLengthSlot() {
    return bitmapDataPoolMaxLength.value;
}

// The list must not be empty, because back() would then be undefined. The Ref is copied before
// pop_back so the bitmap is still there to be disposed.
void QdrBitmapDataPool::disposeTail() {
    qdr::Ref<platform::BitmapData> oldest = list().back();
    list().pop_back();
    if (oldest) {
        oldest->dispose();
    }
}

qdr::Ref<platform::BitmapData> QdrBitmapDataPool::get(std::int32_t w, std::int32_t h, bool transparent,
                                                      std::optional<std::int32_t> fill, bool exact) {
    auto& kept = list();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        const qdr::Ref<platform::BitmapData>& b = *it;
        if (b->get_transparent() == transparent && b->get_width() >= w && b->get_height() >= h &&
            (!exact || (b->get_width() == w && b->get_height() == h))) {
            // b refers into the list and dies with erase, so the Ref is copied first. Without
            // exact, a request for 30 x 30 may take a 64 x 64 bitmap.
            qdr::Ref<platform::BitmapData> taken = b;
            kept.erase(it);
            if (fill) {
                taken->fillRect(platform::Rectangle(0, 0, w, h), *fill);
            }
            return taken;
        }
    }
    return qdr::make<platform::BitmapData>(w, h, transparent,
                                           fill.value_or(static_cast<std::int32_t>(0xFFFFFFFFu)));
}

void QdrBitmapDataPool::put(const qdr::Ref<platform::BitmapData>& bitmap) {
    auto& kept = list();
    if (!bitmap || std::find(kept.begin(), kept.end(), bitmap) != kept.end()) {
        return;
    }
    // Room is made before the push, so a full pool of 8 drops to 7 and ends at 8 again.
    if (get_length() >= maxLengthSlot() && !kept.empty()) {
        disposeTail();
    }
    kept.push_front(bitmap);
}

void QdrBitmapDataPool::clear() {
    for (const qdr::Ref<platform::BitmapData>& b : list()) {
        b->dispose();
    }
    list().clear();
}

std::int32_t QdrBitmapDataPool::set_maxLength(std::int32_t value) {
    if (value != maxLengthSlot()) {
        // The emptiness test ends the loop for a negative limit, which no length can get down to.
        while (get_length() > value && !list().empty()) {
            disposeTail();
        }
        maxLengthSlot() = value;
    }
    return value;
}
