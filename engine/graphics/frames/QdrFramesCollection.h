#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/frames/QdrFrameCollectionType.h"
#include "engine/util/IQdrDestroyable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QdrGraphic;

/// The frames cut from one graphic, in the order they were added; found by name and by index. New frame
/// rectangles are clamped to the bitmap and a name already held is not added again. A collection registers
/// itself with its graphic, which owns it and destroys it with itself.
///
/// `parent` is an observer (the graphic owns the collection).
class QdrFramesCollection : public QdrRefCounted, public IQdrDestroyable {
public:
    QdrFramesCollection() = default;
    void construct(QdrGraphic* parent_, std::optional<QdrFrameCollectionType> type_ = std::nullopt,
                   qdr::Ref<QdrPoint> border_ = nullptr);

    const QdrClass* get_qdrClass() const override;

    std::vector<qdr::Ref<QdrFrame>> frames;
    std::unordered_map<std::string, qdr::Ref<QdrFrame>> framesHash;
    QdrGraphic* parent = nullptr;
    std::optional<QdrFrameCollectionType> type;
    // The border cut off every frame on each side.
    qdr::Ref<QdrPoint> border;

    std::int32_t get_numFrames() const { return static_cast<std::int32_t>(frames.size()); }

    virtual qdr::Ref<QdrFrame> getByName(const std::string& name);
    virtual qdr::Ref<QdrFrame> getByIndex(std::int32_t index);
    virtual std::int32_t getIndexByName(const std::string& name);
    virtual std::int32_t getFrameIndex(const QdrFrame* frame);
    void destroy() override;
    virtual qdr::Ref<QdrFrame> addEmptyFrame(const QdrRect& size);
    // The frame takes region itself (clamped).
    virtual qdr::Ref<QdrFrame> addSpriteSheetFrame(const qdr::Ref<QdrRect>& region);
    // The frame takes frame_ itself (clamped); sourceSize_ and offset_ go back to their pool. A name already
    // held returns that frame and uses nothing else.
    virtual qdr::Ref<QdrFrame> addAtlasFrame(const qdr::Ref<QdrRect>& frame_,
                                             const qdr::Ref<QdrPoint>& sourceSize_,
                                             const qdr::Ref<QdrPoint>& offset_,
                                             const std::optional<std::string>& name = std::nullopt,
                                             std::int32_t angle = 0, bool flipX = false, bool flipY = false);
    // Clamps frame_ to the parent bitmap in place; NaN coordinates count as 0.
    virtual QdrRect& checkFrame(QdrRect& frame_, const std::optional<std::string>& name = std::nullopt);
    virtual qdr::Ref<QdrFrame> pushFrame(const qdr::Ref<QdrFrame>& frame);
    // Throws std::logic_error in the base class.
    virtual qdr::Ref<QdrFramesCollection> addBorder(QdrPoint& border_);
    virtual std::string toString() const;

    // Equality of numbers, points and rectangles for finding equal collections: within 1e-7, and without
    // putting weak arguments back.
    static bool nearlyEqual(double a, double b) {
        double d = a - b;
        return d <= 0.0000001 && d >= -0.0000001;
    }
    static bool samePoint(const QdrPoint& a, const QdrPoint& b) {
        return nearlyEqual(a.get_x(), b.get_x()) && nearlyEqual(a.get_y(), b.get_y());
    }
    static bool samePoint(const QdrPoint& a, double x, double y) {
        return nearlyEqual(a.get_x(), x) && nearlyEqual(a.get_y(), y);
    }
    static bool sameRect(const QdrRect& a, const QdrRect& b) {
        return nearlyEqual(a.x, b.x) && nearlyEqual(a.y, b.y) && nearlyEqual(a.width, b.width) &&
               nearlyEqual(a.height, b.height);
    }

    // Collections that hold frames of another collection (built from a list of frames) clear their list on
    // destroy without destroying the frames.
    bool ownsFrames = true;
};
