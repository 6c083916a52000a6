/*
 * Releases bitmaps and detaches display children on behalf of owners. The bitmap methods return
 * what the owner should store back: null once disposed, or the same bitmap when it can be reused.
 */
#include "engine/util/QdrDestroyUtil.h"

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObjectContainer.h"

qdr::Ref<platform::BitmapData> QdrDestroyUtil::dispose(const qdr::Ref<platform::BitmapData>& bitmapData) {
    if (bitmapData) {
        bitmapData->dispose();
    }
    return nullptr;
}

qdr::Ref<platform::BitmapData>
QdrDestroyUtil::disposeIfNotEqual(const qdr::Ref<platform::BitmapData>& bitmapData, double maxWidth,
                                  double maxHeight) {
    if (!bitmapData) {
        return nullptr;
    }
    // Widened to double rather than rounding the limits, so a 64 x 32 bitmap asked for at 64.5 x
    // 32 is disposed.
    if (static_cast<double>(bitmapData->get_width()) == maxWidth &&
        static_cast<double>(bitmapData->get_height()) == maxHeight) {
        return bitmapData;
    }
    bitmapData->dispose();
    return nullptr;
}

void QdrDestroyUtil::removeDirectChild(platform::DisplayObjectContainer* parent,
                                       platform::DisplayObject* child) {
    if (parent && child && child->get_parent() == parent) {
        parent->removeChild(qdr::self<platform::DisplayObject>(child));
    }
}
