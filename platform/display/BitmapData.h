#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "platform/core/DecodeError.h"
#include "platform/display/BitmapDrawable.h"
#include "platform/display/BlendMode.h"
#include "platform/display/CoverageMask.h"
#include "platform/display/PixelBuffer.h"
#include "platform/display/PixelStore.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "platform/utils/ByteArray.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

class DisplayObject;

/// A CPU pixel buffer: straight (not premultiplied) 32-bit ARGB, alpha in the top byte. Colours cross the
/// API as signed int32 ARGB, the engine's colour type. A bitmap that is not transparent keeps every alpha at
/// 0xFF. Every pixel change is a scoped edit of the pixel store, which moves the store's version when it
/// ends; the renderer keeps its texture in the texture slot and re-uploads its pixels when the version moved
/// since its last upload.
///
/// Rectangles and points in pixel operations are snapped to the pixel grid: a rectangle covers the pixels
/// from floor(x) to floor(x + width) (exclusive), likewise vertically; a point goes to (floor(x), floor(y)).
/// Everything is clipped to the bitmaps involved; positions outside read as 0 and writes there are ignored.
///
/// The pixels live in a PixelStore, the only way to them. A bitmap decoded from bytes that outlive it
/// (fromKeptBytes, keepPixelSource) keeps them there as its pixels' source: while it is pristine (unchanged
/// since that decode) its CPU pixels may be freed once its texture holds them (releasePixels, which the
/// renderer calls after an upload). Every access to the pixels then decodes them again first, giving the same
/// pixels; size and transparency answer without. Pixels changed after the decode are never freed. Bitmaps are
/// used on one thread at a time: the decode happens on the thread that reads, with no lock.
///
/// After `dispose` the bitmap is empty (0 x 0, no pixels, no texture) and every operation is a safe no-op.
class BitmapData : public QdrRefCounted, public BitmapDrawable {
public:
    // Largest accepted side and pixel count; larger sizes throw ArgumentError.
    static constexpr int kMaxSide = 16384;
    static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;
    static constexpr std::int32_t kOpaqueWhite = static_cast<std::int32_t>(0xFFFFFFFFu);

    BitmapData() = default;
    ~BitmapData() override;
    BitmapData(const BitmapData&) = delete;
    BitmapData& operator=(const BitmapData&) = delete;

    // Negative sizes count as 0; a 0 x 0 bitmap is valid and empty.
    void construct(int width, int height, bool transparent = true, std::int32_t fillColor = kOpaqueWhite);

    // Decodes PNG or JPEG bytes. Null on failure, with the reason in `error` when given, else warned once.
    static qdr::Ref<BitmapData> fromBytes(std::span<const std::uint8_t> bytes,
                                          std::optional<DecodeError>* error = nullptr);
    static qdr::Ref<BitmapData> fromBytes(const ByteArray& bytes,
                                          std::optional<DecodeError>* error = nullptr);
    // As fromBytes, from bytes that stay valid and unchanged for as long as the bitmap lives (bytes
    // embedded in the program): they become the pixels' source.
    static qdr::Ref<BitmapData> fromKeptBytes(std::span<const std::uint8_t> bytes,
                                              std::optional<DecodeError>* error = nullptr);
    // Replaces size and pixels with the decoded picture (transparent when the file has alpha). On failure
    // the bitmap is left as it was and false is returned, the reason reported as by fromBytes.
    bool loadFromBytes(std::span<const std::uint8_t> bytes, std::optional<DecodeError>* error = nullptr);
    bool loadFromBytes(const ByteArray& bytes, std::optional<DecodeError>* error = nullptr);
    // Takes `bytes`, which this bitmap's pixels were decoded from by the last fromBytes / loadFromBytes
    // and which stay valid and unchanged for as long as it lives, as the pixels' source. Only while the
    // bitmap is pristine and the bytes' header gives its size; false (nothing kept) otherwise.
    bool keepPixelSource(std::span<const std::uint8_t> bytes);

    int get_width() const { return _width; }
    int get_height() const { return _height; }
    bool get_transparent() const { return _transparent; }
    // (0, 0, width, height), a new rectangle each call.
    Rectangle get_rect() const;
    bool isDisposed() const { return _disposed; }

    std::int32_t getPixel(int x, int y) const;     // RGB, alpha bits zero
    std::int32_t getPixel32(int x, int y) const;   // ARGB
    void setPixel(int x, int y, std::int32_t rgb); // keeps the pixel's alpha
    void setPixel32(int x, int y, std::int32_t argb);

    // Replaces the pixels of `rect` (no blending).
    void fillRect(const Rectangle& rect, std::int32_t argb);
    // Copies `sourceRect` of `source` to `destPoint`. Without mergeAlpha the destination pixels are
    // replaced, alpha included; with it the source is composited over them. With an alpha bitmap the source
    // alpha is multiplied by the alpha bitmap's alpha at `alphaPoint` + the offset inside `sourceRect`
    // (transparent outside the alpha bitmap). `source` may be this bitmap; overlapping areas copy correctly.
    void copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                    const BitmapData* alphaBitmap = nullptr, const Point* alphaPoint = nullptr,
                    bool mergeAlpha = false);
    // Copies one channel (BitmapDataChannel codes) of `sourceRect` into one channel here. Unknown channel
    // codes do nothing; the alpha of a bitmap that is not transparent stays 0xFF.
    void copyChannel(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                     int sourceChannel, int destChannel);
    // Per pixel of `rect` and per channel: c' = clamp(roundHalfUp(c * multiplier + offset), 0, 255).
    // A NaN result gives 0.
    void colorTransform(const Rectangle& rect, const ColorTransform& transform);
    // The pixels of `rect` (clipped to the bitmap) row by row, 4 bytes a pixel in the order A, R, G, B, in a
    // new byte array at position 0.
    qdr::Ref<ByteArray> getPixels(const Rectangle& rect) const;

    // Draws `source` through `matrix` (identity when null) into this bitmap. A destination pixel is drawn
    // when its centre maps inside the source; without smoothing it takes the source pixel under the mapped
    // centre (exact for translations by whole pixels, flips and quarter turns), with smoothing a bilinear
    // blend. `clipRect` is in destination pixels: a pixel is drawn when its centre lies inside it.
    void draw(const BitmapDrawable& source, const Matrix* matrix = nullptr,
              const ColorTransform* colorTransform = nullptr, BlendMode blendMode = BlendMode::NORMAL,
              const Rectangle* clipRect = nullptr, bool smoothing = false);
    // Draws a display object and its children: its own position, scale, rotation, alpha and colour transform
    // are left out (`matrix` takes their place), those of its children apply. Vector graphics are
    // rasterised antialiased with even-odd fills; `smoothing` applies to the bitmaps inside.
    void draw(const DisplayObject& source, const Matrix* matrix = nullptr,
              const ColorTransform* colorTransform = nullptr, BlendMode blendMode = BlendMode::NORMAL,
              const Rectangle* clipRect = nullptr, bool smoothing = false);
    // A display object that also draws itself (a text field) goes through the display-object path, which
    // hands it its own drawing; this overload only settles the choice between the two above.
    template <class T>
    requires(std::is_base_of_v<DisplayObject, T>&& std::is_base_of_v<BitmapDrawable, T>) void draw(
        const T& source, const Matrix* matrix = nullptr, const ColorTransform* colorTransform = nullptr,
        BlendMode blendMode = BlendMode::NORMAL, const Rectangle* clipRect = nullptr,
        bool smoothing = false) {
        drawDisplayObject(source, matrix, colorTransform, blendMode, clipRect, smoothing);
    }
    // Composites `argb` scaled by the mask's coverage (after `colorTransform`, when given) onto the pixels
    // the mask covers, clipped to `clipRect` (pixel centres, as in draw) and to the bitmap.
    void fillCoverage(const CoverageMask& mask, std::int32_t argb,
                      const ColorTransform* colorTransform = nullptr, BlendMode blendMode = BlendMode::NORMAL,
                      const Rectangle* clipRect = nullptr);

    // As fillCoverage, with the colour taken from `pattern` placed by `patternToTarget` (pattern pixels to
    // this bitmap's pixels), tiled when `repeat`, else extended by its edge pixels; bilinear when `smooth`.
    void fillCoverageWithBitmap(const CoverageMask& mask, const BitmapData& pattern,
                                const Matrix& patternToTarget, bool repeat, bool smooth,
                                const ColorTransform* colorTransform = nullptr,
                                BlendMode blendMode = BlendMode::NORMAL, const Rectangle* clipRect = nullptr);

    qdr::Ref<BitmapData> clone() const;
    // Frees the pixels and the texture slot. Idempotent.
    void dispose();
    // For the engine's dump/undump cycle: frees the CPU pixels when releasePixels can (they come back at
    // the next access), else does nothing; a dumped bitmap still draws and can still re-upload.
    void dumpBits() { releasePixels(); }
    // Nothing to batch: the texture only re-uploads at its next draw anyway.
    void lock() {}
    void unlock() {}

    // Moved by every pixel change (and by dispose), the store's replacement of pixels whose source no longer
    // decodes included: the store's own version.
    std::uint64_t get_version() const { return _store.version(); }
    // Unchanged since its decode from a kept source, so that releasePixels may free its pixels.
    bool canReleasePixels() const { return _store.canRelease(); }
    // Frees the CPU pixels and the premultiplied copy when canReleasePixels (the renderer calls it once the
    // texture is current); false, with nothing freed, otherwise. The pixels read the same after it, decoded
    // again at the next access.
    bool releasePixels() { return _store.release(); }
    // False while the pixels are freed by releasePixels and not yet decoded again.
    bool hasResidentPixels() const { return !_store.released(); }
    // How many times the pixels were decoded again after a release.
    int redecodeCount() const { return _store.redecodeCount(); }
    // The pixels as premultiplied R, G, B, A bytes, row-major without padding; rebuilt only when the version
    // changed since the last call. Empty when disposed.
    const std::vector<std::uint8_t>& premultipliedRGBA() const;
    // The renderer's texture object for this bitmap; BitmapData only holds it and drops it on dispose.
    const std::shared_ptr<void>& get_textureSlot() const { return _textureSlot; }
    // Const: the renderer's cache, which no pixel depends on.
    void set_textureSlot(std::shared_ptr<void> slot) const { _textureSlot = std::move(slot); }

    // Direct access for platform code that fills whole bitmaps (decoders, text, frame read-back).
    // `pixels()` is row-major straight ARGB; `editPixels()` is a scoped edit, which moves the version when it
    // ends, and the caller must keep alpha at 0xFF in a bitmap that is not transparent.
    const PixelBuffer& pixels() const { return _store.read(); }
    PixelStore::Edit editPixels() { return _store.edit(); }

    // BitmapDrawable: affine draw of this bitmap into `target`.
    void drawToBitmap(BitmapData& target, const BitmapDrawParams& params) const override;

private:
    bool empty() const { return _width <= 0 || _height <= 0; }
    std::size_t indexOf(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x);
    }
    // The pixels for an edit, which moves the version when it ends.
    PixelStore::Edit edit() { return _store.edit(); }
    std::uint32_t fix(std::uint32_t argb) const { return _transparent ? argb : (argb | 0xFF000000u); }
    void adopt(int width, int height, bool transparent, PixelBuffer pixels, bool decoded = false);
    // The display-object draw under a name of its own: a call to `draw` from the template above would
    // weigh the template for DisplayObject too, which is incomplete here.
    void drawDisplayObject(const DisplayObject& source, const Matrix* matrix,
                           const ColorTransform* colorTransform, BlendMode blendMode,
                           const Rectangle* clipRect, bool smoothing);

    int _width = 0;
    int _height = 0;
    bool _transparent = true;
    bool _disposed = false;
    PixelStore _store;
    // The renderer's, which no pixel depends on.
    mutable std::shared_ptr<void> _textureSlot;
};

} // namespace platform
