#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/graphics/atlas/QdrNode.h"
#include "engine/system/QdrAssets.h"
#include "engine/util/IQdrDestroyable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QdrAtlasFrames;
class QdrGraphic;
class QdrPoint;
class QdrRect;
class QdrState;
class QdrTileFrames;
namespace platform {
class BitmapData;
class Matrix;
class Point;
} // namespace platform

/// Packs separate bitmaps into one growing bitmap at run time. A binary tree of nodes partitions the
/// atlas; each image takes the smallest free leaf it fits (optionally turned a quarter turn clockwise),
/// padded right and below by `border`; when nothing fits the root grows right or down, up to the maximum
/// size, keeping powers of two when asked. The atlas hands out atlas, tile and image frames of what it
/// holds and writes its layout as a LibGDX description.
///
/// Images are listed in the order they were placed; that order is the order of the atlas frames and of
/// the regions in the LibGDX text. Before the first image there is no bitmap, so `get_graphic` and
/// `getAtlasFrames` give null. A non-persistent atlas destroys itself before the next state is created.
class QdrAtlas : public QdrRefCounted, public IQdrDestroyable {
public:
    /// One queued image.
    struct QueueRecord {
        qdr::Ref<platform::BitmapData> bmd;
        std::optional<std::string> keyStr;
    };

    QdrAtlas() = default;
    ~QdrAtlas() override;
    void construct(const std::string& name_, bool powerOfTwo_ = false, std::int32_t border_ = 1,
                   bool rotate = false, const QdrPoint* minSize = nullptr, const QdrPoint* maxSize = nullptr);

    const QdrClass* get_qdrClass() const override;

    // Reused by every pixel copy.
    static platform::Point& point();
    static platform::Matrix& matrix();
    static const qdr::Ref<QdrPoint>& defaultMinSize();
    static const qdr::Ref<QdrPoint>& defaultMaxSize();

    qdr::Ref<QdrNode> root;
    std::string name;
    // Placed images by key; `nodeList` holds the same leaves in the order they were placed.
    std::unordered_map<std::string, qdr::Ref<QdrNode>> nodes;
    std::vector<qdr::Ref<QdrNode>> nodeList;
    qdr::Ref<platform::BitmapData> bitmapData;
    bool persist = false;
    std::int32_t border = 1;
    std::int32_t minWidth = 128;
    std::int32_t minHeight = 128;
    std::int32_t maxWidth = 1024;
    std::int32_t maxHeight = 1024;
    bool allowRotation = false;
    bool powerOfTwo = false;

    virtual void initRoot();
    // Null when no key can be found for the source (a bitmap needs one), the source gives no bitmap, or
    // the image cannot be placed within the maximum size. A key already held returns its node.
    virtual qdr::Ref<QdrNode> addNode(const QdrBitmapSource& graphic,
                                      const std::optional<std::string>& key = std::nullopt);
    virtual void wrapRoot();
    virtual qdr::Ref<QdrNode> tryInsert(const qdr::Ref<platform::BitmapData>& image, const std::string& key);
    virtual bool needToDivideHorizontally(const QdrNode& node, std::int32_t width_,
                                          std::int32_t height_) const;
    virtual qdr::Ref<QdrNode> divideNode(const qdr::Ref<QdrNode>& node, std::int32_t width_,
                                         std::int32_t height_, bool divideHorizontally,
                                         const qdr::Ref<platform::BitmapData>& image = nullptr,
                                         const std::optional<std::string>& key = std::nullopt,
                                         bool rotated = false);
    virtual qdr::Ref<QdrNode> insertFirstNodeInRoot(const qdr::Ref<platform::BitmapData>& image,
                                                    const std::string& key);
    virtual qdr::Ref<QdrNode> expand(const qdr::Ref<platform::BitmapData>& image, const std::string& key);
    virtual void expandRoot(std::int32_t newWidth, std::int32_t newHeight, bool divideHorizontally,
                            bool decideHowToDivide = false);
    virtual void expandBitmapData();
    static std::int32_t getNextPowerOfTwo(double number);
    // The caller's tile size grows by twice the tile border when a new image is placed.
    virtual qdr::Ref<QdrTileFrames>
    addNodeWithSpacesAndBorders(const QdrBitmapSource& graphic, const std::optional<std::string>& key,
                                const qdr::Ref<QdrPoint>& tileSize, const qdr::Ref<QdrPoint>& tileSpacing,
                                const qdr::Ref<QdrPoint>& tileBorder = nullptr,
                                const qdr::Ref<QdrRect>& region = nullptr);
    virtual qdr::Ref<QdrAtlasFrames> getAtlasFrames();
    virtual void addNodeToAtlasFrames(const qdr::Ref<QdrNode>& node);
    virtual bool hasNodeWithName(const std::string& key) const;
    virtual qdr::Ref<QdrNode> getNode(const std::string& key) const;
    // Null when the lists differ in length.
    virtual QdrAtlas* addNodes(const std::vector<qdr::Ref<platform::BitmapData>>& bitmaps,
                               const std::vector<std::string>& keys);
    virtual QdrAtlas* addFromAtlasObjects(std::vector<QueueRecord>& records);
    // Negative when a goes first.
    virtual std::int64_t bitmapSorter(const QueueRecord& a, const QueueRecord& b) const;
    virtual QdrAtlas* createQueue();
    virtual QdrAtlas* addToQueue(const qdr::Ref<platform::BitmapData>& bitmap, const std::string& key);
    virtual QdrAtlas* generateFromQueue();
    virtual void onClear(QdrState* state);
    // Afterwards every operation does nothing and gives null.
    void destroy() override;
    virtual void clear();
    virtual std::string getLibGdxData() const;
    virtual void deleteSubtree(const qdr::Ref<QdrNode>& node);
    virtual qdr::Ref<QdrNode> findNodeToInsert(std::int32_t width_, std::int32_t height_);

    virtual const qdr::Ref<platform::BitmapData>& set_bitmapData(const qdr::Ref<platform::BitmapData>& value);
    virtual const qdr::Ref<QdrGraphic>& get_graphic();
    virtual bool set_persist(bool value);
    virtual std::int32_t set_minWidth(std::int32_t value);
    virtual std::int32_t set_minHeight(std::int32_t value);
    virtual std::int32_t get_width() const;
    virtual std::int32_t set_width(std::int32_t value);
    virtual std::int32_t get_height() const;
    virtual std::int32_t set_height(std::int32_t value);
    virtual std::int32_t set_maxWidth(std::int32_t value);
    virtual std::int32_t set_maxHeight(std::int32_t value);
    virtual bool set_powerOfTwo(bool value);

    const std::optional<std::vector<QueueRecord>>& get_queue() const { return _tempStorage; }
    bool get_isDestroyed() const { return _destroyed; }

protected:
    qdr::Ref<QdrGraphic> _graphic;
    std::optional<std::vector<QueueRecord>> _tempStorage;

private:
    qdr::Ref<QdrNode> makeNode(std::int32_t x, std::int32_t y, std::int32_t width_, std::int32_t height_,
                               bool filled = false, const std::optional<std::string>& key = std::nullopt,
                               bool rotated = false);
    void replaceRoot(const qdr::Ref<QdrNode>& newRoot, std::int32_t oldWidth, std::int32_t oldHeight,
                     bool divideHorizontally);
    // The width (horizontal) or height versions of the size setters.
    std::int32_t setMinimum(bool horizontal, std::int32_t value);
    std::int32_t setMaximum(bool horizontal, std::int32_t value);
    std::int32_t growSide(bool horizontal, std::int32_t value);
    void releaseBitmap();
    void subscribe(bool on);

    bool _destroyed = false;
    bool _subscribed = false;
};
