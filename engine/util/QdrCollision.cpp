/*
 * Tests sprites against each other and against single points by the alpha of their pixels, and
 * builds walls along a camera's edges. The test of two sprites goes from cheap to costly: it
 * places both frames on screen, intersects their bounds, and only for an overlap of at least one
 * pixel draws the frames and compares alpha bytes. Its points, rectangles and matrices live in one
 * shared Scratch, and some of them change meaning between steps, so the order of the steps
 * matters. Turned sprites take a detour through pooled canvases, which go back before the answer
 * is returned.
 */
#include "engine/util/QdrCollision.h"

#include "core/QdrNum.h"
#include "engine/QdrCamera.h"
#include "engine/QdrSprite.h"
#include "engine/math/QdrMatrix.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/tile/QdrTileblock.h"
#include "engine/util/QdrBitmapDataPool.h"
#include "platform/display/BitmapData.h"
#include "platform/geom/Rectangle.h"
#include "platform/utils/ByteArray.h"

#include <cmath>
#include <numbers>

namespace {

// boundsA and boundsB first hold the frames' areas on screen and later the areas to read inside
// the bitmaps. testMatrix serves both sprites in turn.
struct Scratch {
    qdr::Ref<QdrPoint> pointA = qdr::make<QdrPoint>(), pointB = qdr::make<QdrPoint>(),
                       centerA = qdr::make<QdrPoint>(), centerB = qdr::make<QdrPoint>();
    qdr::Ref<QdrMatrix> matrixA = qdr::make<QdrMatrix>(), matrixB = qdr::make<QdrMatrix>(),
                        testMatrix = qdr::make<QdrMatrix>();
    qdr::Ref<QdrRect> boundsA = QdrRect::get(), boundsB = QdrRect::get(), intersect = QdrRect::get();
    platform::Rectangle flashRect;
};

QDR_STATE_SLOT QdrStaticSlot<Scratch> collisionScratch{"QdrCollision::scratch", [] { return Scratch(); }};

Scratch& scratch() {
    return collisionScratch.value;
}

double truncate(double v) {
    return std::trunc(v);
}

// A missing scroll or offset counts as 0 and a missing scrollFactor as 1. The scrolled distance is
// cut to whole pixels toward zero before it is subtracted: x 100, scroll 15, factor 0.5 and offset
// 2 give 100 - 7 - 2 = 91.
void screenPoint(QdrSprite& s, QdrCamera& camera, QdrPoint& out) {
    const double sx = camera.scroll ? camera.scroll->get_x() : 0;
    const double sy = camera.scroll ? camera.scroll->get_y() : 0;
    const double fx = s.scrollFactor ? s.scrollFactor->get_x() : 1;
    const double fy = s.scrollFactor ? s.scrollFactor->get_y() : 1;
    const double ox = s.offset ? s.offset->get_x() : 0;
    const double oy = s.offset ? s.offset->get_y() : 0;
    out.set(s.get_x() - truncate(sx * fx) - ox, s.get_y() - truncate(sy * fy) - oy);
}

// The sprite's frame turned about its origin into a borrowed canvas the size of its square bounds.
qdr::Ref<platform::BitmapData> rotatedCanvas(QdrSprite& s, const qdr::Ref<platform::BitmapData>& frame,
                                             QdrRect& bounds, QdrMatrix& m) {
    // The origin moves to (0, 0), the turn happens around it, and only then does it move to the
    // middle of the canvas; another order would swing the frame away. Starting from identity
    // clears what the other sprite left in the shared matrix.
    m.identity();
    m.translate(-(s.origin ? s.origin->get_x() : 0), -(s.origin ? s.origin->get_y() : 0));
    m.rotate(s.get_angle() * std::numbers::pi / 180);
    m.translate(bounds.width * 0.5, bounds.height * 0.5);
    qdr::Ref<platform::BitmapData> canvas =
        QdrBitmapDataPool::get(qdr::toInt32(std::floor(bounds.width)),
                               qdr::toInt32(std::floor(bounds.height)), true, 0x00000000, false);
    if (frame) {
        canvas->draw(static_cast<const platform::BitmapDrawable&>(*frame), &m, nullptr,
                     platform::BlendMode::NORMAL, nullptr, false);
    }
    return canvas;
}

} // namespace

bool QdrCollision::pixelPerfectCheck(QdrSprite& first, QdrSprite& second, std::int32_t alphaTolerance,
                                     QdrCamera* camera) {
    Scratch& k = scratch();
    const bool rotated = first.get_angle() != 0 || second.get_angle() != 0;
    if (!camera) {
        camera = QdrEngineState::camera().get();
    }
    // With neither a given camera nor an engine camera there is no scroll to place the sprites by,
    // so the answer is no hit.
    if (!camera) {
        return false;
    }
    screenPoint(first, *camera, *k.pointA);
    screenPoint(second, *camera, *k.pointB);
    if (rotated) {
        for (auto [s, center, point, bounds] :
             {std::tuple{&first, k.centerA.get(), k.pointA.get(), k.boundsA.get()},
              std::tuple{&second, k.centerB.get(), k.pointB.get(), k.boundsB.get()}}) {
            center->set(s->origin ? s->origin->get_x() : 0, s->origin ? s->origin->get_y() : 0);
            // The radius reaches from the origin to the frame's top-left corner, and the square
            // around that circle stays the same at every angle. An origin of (3, 4) gives r = 5
            // and bounds of 10 by 10.
            const double r = std::sqrt(center->get_x() * center->get_x() + center->get_y() * center->get_y());
            bounds->set(point->get_x() + center->get_x() - r, point->get_y() + center->get_y() - r, 2 * r,
                        2 * r);
        }
    } else {
        k.boundsA->set(k.pointA->get_x(), k.pointA->get_y(), first.frameWidth, first.frameHeight);
        k.boundsB->set(k.pointB->get_x(), k.pointB->get_y(), second.frameWidth, second.frameHeight);
    }
    k.intersect->set(0, 0, 0, 0);
    k.boundsA->intersection(*k.boundsB, k.intersect);
    // Frames that merely touch, or share less than one pixel in a direction, do not collide. The
    // negated comparisons also send a NaN size this way.
    if (!(k.intersect->width >= 1) || !(k.intersect->height >= 1)) {
        return false;
    }
    // The matrices carry only the overlap's offset within each bitmap, negated: bounds at x 10 and
    // an overlap from x 14.5 give tx -4.5, which is read back below as column 4.
    k.matrixA->identity();
    k.matrixA->translate(-(k.intersect->x - k.boundsA->x), -(k.intersect->y - k.boundsA->y));
    k.matrixB->identity();
    k.matrixB->translate(-(k.intersect->x - k.boundsB->x), -(k.intersect->y - k.boundsB->y));
    first.drawFrame();
    second.drawFrame();
    qdr::Ref<platform::BitmapData> bitmapA = first.framePixels;
    qdr::Ref<platform::BitmapData> bitmapB = second.framePixels;
    const std::int32_t w = qdr::toInt32(truncate(k.intersect->width));
    const std::int32_t h = qdr::toInt32(truncate(k.intersect->height));
    if (rotated) {
        // This needs the square screen bounds, so it must come before boundsA and boundsB are
        // overwritten with the read areas. From here the two handles name the canvases, no longer
        // the sprites' framePixels.
        bitmapA = rotatedCanvas(first, bitmapA, *k.boundsA, *k.testMatrix);
        bitmapB = rotatedCanvas(second, bitmapB, *k.boundsB, *k.testMatrix);
    }
    bool hit = false;
    if (bitmapA && bitmapB) {
        k.boundsA->set(truncate(-k.matrixA->tx), truncate(-k.matrixA->ty), w, h);
        k.boundsB->set(truncate(-k.matrixB->tx), truncate(-k.matrixB->ty), w, h);
        k.flashRect = platform::Rectangle(k.boundsA->x, k.boundsA->y, w, h);
        qdr::Ref<platform::ByteArray> bytesA = bitmapA->getPixels(k.flashRect);
        k.flashRect = platform::Rectangle(k.boundsB->x, k.boundsB->y, w, h);
        qdr::Ref<platform::ByteArray> bytesB = bitmapB->getPixels(k.flashRect);
        const std::vector<std::uint8_t>& a = bytesA->bytes();
        const std::vector<std::uint8_t>& b = bytesB->bytes();
        // Both reads clip to their bitmaps; only positions inside both arrays are compared.
        const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        // Each pixel takes four bytes with alpha first, so the positions passed in are multiples
        // of 4.
        auto both = [&](std::size_t pos) {
            return pos < a.size() && pos < b.size() && a[pos] >= alphaTolerance && b[pos] >= alphaTolerance;
        };
        // Pixels with an even index are tried first and the odd ones after them, stopping at the
        // first hit. For n = 5 this loop visits 0, 2 and 4, and the next one 1 and 3.
        for (std::size_t i = 0; !hit && i < (n + 1) / 2; ++i) {
            hit = both(8 * i);
        }
        for (std::size_t i = 0; !hit && i < n / 2; ++i) {
            hit = both(8 * i + 4);
        }
    }
    // Only borrowed canvases go back; in the unrotated case the handles still name the sprites'
    // framePixels, which must not enter the pool.
    if (rotated) {
        QdrBitmapDataPool::put(bitmapA);
        QdrBitmapDataPool::put(bitmapB);
    }
    return hit;
}

bool QdrCollision::pixelPerfectPointCheck(std::int32_t px, std::int32_t py, QdrSprite& sprite,
                                          std::int32_t alphaTolerance) {
    const double left = std::floor(sprite.get_x());
    const double top = std::floor(sprite.get_y());
    const double right = left + truncate(sprite.get_width());
    const double bottom = top + truncate(sprite.get_height());
    // Both edges are inclusive, and the point is compared with the sprite's own position, without
    // any camera scroll.
    if (!(px >= left && px <= right && py >= top && py <= bottom)) {
        return false;
    }
    if (QdrEngineState::renderTile) {
        sprite.drawFrame();
    }
    if (!sprite.framePixels) {
        return false;
    }
    // Points on the right and bottom edges read past the frame, where the bitmap answers 0.
    const auto argb = static_cast<std::uint32_t>(sprite.framePixels->getPixel32(
        qdr::toInt32(std::floor(px - sprite.get_x())), qdr::toInt32(std::floor(py - sprite.get_y()))));
    // The shift works on an unsigned value, so an alpha of 128 or more stays positive. With
    // renderTile the sprite's alpha is multiplied in: 200 at sprite alpha 0.5 counts as 100.
    std::int32_t alpha = static_cast<std::int32_t>(argb >> 24);
    if (QdrEngineState::renderTile) {
        alpha = qdr::toInt32(alpha * sprite.get_alpha());
    }
    return alpha >= alphaTolerance;
}

qdr::Ref<QdrTypedGroup<QdrTileblock>>
QdrCollision::createCameraWall(QdrCamera& camera, bool outside, std::int32_t thickness, bool setWorldBounds) {
    const double cx = camera.x;
    const double cy = camera.y;
    const std::int32_t w = camera.width;
    const std::int32_t h = camera.height;
    const std::int32_t t = thickness;
    auto fl = [](double v) { return qdr::toInt32(std::floor(v)); };
    qdr::Ref<QdrTileblock> left, right, top, bottom;
    if (outside) {
        left = qdr::make<QdrTileblock>(fl(cx - t), fl(cy + t), t, h - 2 * t);
        right = qdr::make<QdrTileblock>(fl(cx + w), fl(cy + t), t, h - 2 * t);
        top = qdr::make<QdrTileblock>(fl(cx - t), fl(cy - t), w + 2 * t, t);
        bottom = qdr::make<QdrTileblock>(fl(cx - t), fl(cy + h), w + 2 * t, t);
    } else {
        // The side walls are shortened by t at each end to fit between the full-width top and
        // bottom. A 320 by 240 camera at (0, 0) with t = 10 gets a left wall of 10 by 220 at (0,
        // 10).
        left = qdr::make<QdrTileblock>(fl(cx), fl(cy + t), t, h - 2 * t);
        right = qdr::make<QdrTileblock>(fl(cx + w - t), fl(cy + t), t, h - 2 * t);
        top = qdr::make<QdrTileblock>(fl(cx), fl(cy), w, t);
        bottom = qdr::make<QdrTileblock>(fl(cx), fl(cy + h - t), w, t);
    }
    // The world bounds follow the walls' outer edge: with t = 10, outside walls turn a 320 by 240
    // camera into bounds of 340 by 260.
    if (setWorldBounds && QdrEngineState::worldBounds()) {
        if (outside) {
            QdrEngineState::worldBounds()->set(cx - t, cy - t, w + 2 * t, h + 2 * t);
        } else {
            QdrEngineState::worldBounds()->set(cx, cy, w, h);
        }
    }
    qdr::Ref<QdrTypedGroup<QdrTileblock>> walls = qdr::make<QdrTypedGroup<QdrTileblock>>();
    for (const qdr::Ref<QdrTileblock>& wall : {left, right, top, bottom}) {
        walls->add(wall);
    }
    return walls;
}
