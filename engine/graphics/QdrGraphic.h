#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "engine/graphics/frames/QdrFrameCollectionType.h"
#include "engine/graphics/frames/QdrFramesCollection.h"
#include "engine/graphics/frames/QdrImageFrame.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/util/IQdrDestroyable.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Tilesheet.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QdrClass;

/// One bitmap held under a key in the graphics cache (QdrG::bitmap). It remembers where its pixels came
/// from (an asset id or a bitmap class) so they can be fetched again, counts its users, and owns its bitmap,
/// its tile sheet and the frame collections built on it. The static builders turn every graphic source into
/// a cached graphic.
///
/// A bitmap class is a registered class (QdrClass) whose instance, made with the arguments (0, 0), is a
/// BitmapData or a platform Bitmap.
class QdrGraphic : public QdrRefCounted, public IQdrDestroyable {
public:
    using Collections = std::vector<qdr::Ref<QdrFramesCollection>>;

    QdrGraphic() = default;
    ~QdrGraphic() override;
    // Does not enter the graphic into the cache.
    void construct(std::optional<std::string> key_, qdr::Ref<platform::BitmapData> bitmap_,
                   std::optional<bool> persist_ = std::nullopt);

    const QdrClass* get_qdrClass() const override;

    static QdrStaticSlot<bool> defaultPersistSlot;
    static constexpr bool& defaultPersist = defaultPersistSlot.value;

    // The cache key; none for a graphic made without caching (and after destroy).
    std::optional<std::string> key;
    // The pixels; written through set_bitmap. After destroy it names the disposed (empty) bitmap.
    qdr::Ref<platform::BitmapData> bitmap;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::optional<std::string> assetsKey;
    const QdrClass* assetsClass = nullptr;
    bool persist = false;
    bool isDumped = false;
    // Created as a unique copy (set only for cached graphics).
    bool unique = false;
    std::map<QdrFrameCollectionType, Collections> frameCollections;
    std::vector<QdrFrameCollectionType> frameCollectionTypes;

    // Builders. Every cached result is the one object the cache holds under its key.
    // Null when the asset layer has no such bitmap.
    static qdr::Ref<QdrGraphic> fromAssetKey(const std::string& source, bool unique_ = false,
                                             const std::optional<std::string>& userKey = std::nullopt,
                                             bool cache = true);
    // Null when the class is null or gives no bitmap.
    static qdr::Ref<QdrGraphic> fromClass(const QdrClass* source, bool unique_ = false,
                                          const std::optional<std::string>& userKey = std::nullopt,
                                          bool cache = true);
    static qdr::Ref<QdrGraphic> fromBitmapData(const qdr::Ref<platform::BitmapData>& source,
                                               bool unique_ = false,
                                               const std::optional<std::string>& userKey = std::nullopt,
                                               bool cache = true);
    static qdr::Ref<QdrGraphic> fromFrame(const qdr::Ref<QdrFrame>& source, bool unique_ = false,
                                          const std::optional<std::string>& userKey = std::nullopt,
                                          bool cache = true);
    static qdr::Ref<QdrGraphic> fromFrames(const qdr::Ref<QdrFramesCollection>& source, bool unique_ = false,
                                           const std::optional<std::string>& userKey = std::nullopt);
    static qdr::Ref<QdrGraphic> fromGraphic(const qdr::Ref<QdrGraphic>& source, bool unique_ = false,
                                            const std::optional<std::string>& userKey = std::nullopt);
    static qdr::Ref<QdrGraphic> fromRectangle(std::int32_t width_, std::int32_t height_, std::int32_t color,
                                              bool unique_ = false,
                                              const std::optional<std::string>& userKey = std::nullopt);
    static qdr::Ref<platform::BitmapData> getBitmap(const qdr::Ref<platform::BitmapData>& bitmap_,
                                                    bool unique_ = false);
    static qdr::Ref<QdrGraphic> createGraphic(qdr::Ref<platform::BitmapData> bitmap_,
                                              const std::optional<std::string>& key_, bool unique_ = false,
                                              bool cache = true);

    virtual void dump();
    virtual void undump();
    virtual void onContext();
    virtual void onAssetsReload();
    // Disposes the bitmap, destroys every frame collection built on the graphic and forgets its key and
    // origin. Idempotent.
    void destroy() override;
    virtual void addFrameCollection(const qdr::Ref<QdrFramesCollection>& collection);
    // Never null: a type never used gets an empty list (and is recorded).
    virtual Collections& getFramesCollections(const QdrFrameCollectionType& type);
    virtual qdr::Ref<QdrFrame> getEmptyFrame(QdrPoint& size);
    virtual const qdr::Ref<platform::Tilesheet>& get_tilesheet();
    // A fresh bitmap from the graphic's origin (cloned when unique), or null.
    virtual qdr::Ref<platform::BitmapData> getBitmapFromSystem();
    virtual bool get_canBeDumped() const { return assetsClass != nullptr || assetsKey.has_value(); }
    virtual std::int32_t get_useCount() const { return _useCount; }
    // Below 1, with destroyOnNoUse and not persist, the graphic leaves the cache and is destroyed.
    virtual std::int32_t set_useCount(std::int32_t value);
    virtual bool get_destroyOnNoUse() const { return _destroyOnNoUse; }
    virtual bool set_destroyOnNoUse(bool value);
    virtual const qdr::Ref<QdrImageFrame>& get_imageFrame();
    virtual qdr::Ref<QdrAtlasFrames> get_atlasFrames();
    // Null is ignored.
    virtual const qdr::Ref<platform::BitmapData>& set_bitmap(const qdr::Ref<platform::BitmapData>& value);

    bool get_isDestroyed() const { return _destroyed; }

private:
    static qdr::Ref<platform::BitmapData> instantiate(const QdrClass* cls);

    qdr::Ref<QdrImageFrame> _imageFrame;
    qdr::Ref<platform::Tilesheet> _tilesheet;
    std::int32_t _useCount = 0;
    bool _destroyOnNoUse = true;
    bool _destroyed = false;
};
