#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/util/IQdrDestroyable.h"

#include <cstdint>
#include <optional>
#include <string>

class QdrAtlas;
class QdrFrame;
class QdrImageFrame;
class QdrPoint;
class QdrRect;
class QdrTileFrames;

/// One area of a run-time atlas: an inner node with up to two children, a free leaf, or a leaf holding
/// one image (at its top-left, padded right and below by the atlas border). Sizes and positions read as
/// the integer parts of the rectangle. `atlas` is an observer: the atlas owns its tree.
class QdrNode : public QdrRefCounted, public IQdrDestroyable {
public:
    QdrNode() = default;
    // Takes the rectangle itself; a missing key is the empty string.
    void construct(qdr::Ref<QdrRect> rect_, QdrAtlas* atlas_, bool filled_ = false,
                   const std::optional<std::string>& key_ = std::nullopt, bool rotated_ = false);

    const QdrClass* get_qdrClass() const override;

    qdr::Ref<QdrNode> left;
    qdr::Ref<QdrNode> right;
    qdr::Ref<QdrRect> rect;
    std::string key;
    bool filled = false;
    QdrAtlas* atlas = nullptr;
    bool rotated = false;

    // Drops the key, the children links and the atlas, and gives the rectangle back to its pool; the
    // children themselves are not destroyed.
    void destroy() override;
    virtual bool canPlace(std::int32_t width_, std::int32_t height_) const;
    // The image's tiles, or null when the atlas frames hold nothing under this key.
    virtual qdr::Ref<QdrTileFrames> getTileFrames(const qdr::Ref<QdrPoint>& tileSize,
                                                  const qdr::Ref<QdrPoint>& tileSpacing,
                                                  const qdr::Ref<QdrPoint>& border = nullptr);
    // The image as a single frame, or null when the atlas frames hold nothing under this key.
    virtual qdr::Ref<QdrImageFrame> getImageFrame();

    virtual bool get_isEmpty() const { return !filled && !left && !right; }
    virtual std::int32_t get_x() const;
    virtual std::int32_t get_y() const;
    virtual std::int32_t get_width() const;
    virtual std::int32_t set_width(std::int32_t value);
    virtual std::int32_t get_height() const;
    virtual std::int32_t set_height(std::int32_t value);
    // width x height without overflow.
    std::int64_t area() const { return std::int64_t{get_width()} * get_height(); }

private:
    qdr::Ref<QdrFrame> findAtlasFrame();
};
