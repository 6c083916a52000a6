#pragma once

#include "core/Ref.h"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

class QdrMatrix;
class QdrPoint;
class QdrRect;
namespace platform {
class BitmapData;
class Point;
class Rectangle;
} // namespace platform

/// Static operations on platform bitmaps: weighted merging, pixel comparison, colour replacement, memory
/// estimates, re-laying a sheet's frames with spacing and copied-edge borders, and sheets of rotated copies.
class QdrBitmapDataUtil {
public:
    QdrBitmapDataUtil() = delete;

    // compare's answer: an integer code or the difference bitmap.
    using CompareResult = std::variant<std::int32_t, qdr::Ref<platform::BitmapData>>;
    // compare's code for exactly one missing bitmap.
    static constexpr std::int32_t kCompareMissingBitmap = -2;

    // The work matrix of generateRotations.
    static QdrMatrix& get_matrix();

    // Blends the source area into dest with per-channel weights (0..256). The rectangle and the point are
    // adjusted in place. The area is also clipped to dest.
    static void merge(const platform::BitmapData& source, platform::Rectangle& sourceRect,
                      platform::BitmapData& dest, platform::Point& destPoint, std::int32_t redMultiplier,
                      std::int32_t greenMultiplier, std::int32_t blueMultiplier,
                      std::int32_t alphaMultiplier);
    static std::int32_t mergeColorComponent(std::int32_t source, std::int32_t dest, std::int32_t multiplier);
    // 0 for the same bitmap (or two nulls) and for equal pixels, -3 and -4 for different widths and
    // heights, -2 when only one is given, else the difference bitmap.
    static CompareResult compare(const platform::BitmapData* bitmap1, const platform::BitmapData* bitmap2);
    static std::int32_t getDiff(std::int32_t value1, std::int32_t value2);
    static double getMemorySize(const platform::BitmapData& bitmap);
    // With collectPositions, the positions replaced (maybe empty); without, an empty list when something
    // was replaced and nullopt when nothing was.
    static std::optional<std::vector<qdr::Ref<QdrPoint>>>
    replaceColor(platform::BitmapData& bitmap, std::int32_t color, std::int32_t newColor,
                 bool collectPositions = false, const QdrRect* rect = nullptr);
    // Null when a frame side is not positive.
    static qdr::Ref<platform::BitmapData> addSpacesAndBorders(const qdr::Ref<platform::BitmapData>& bitmap,
                                                              const QdrPoint* frameSize = nullptr,
                                                              const QdrPoint* spacing = nullptr,
                                                              const QdrPoint* border = nullptr,
                                                              const QdrRect* region = nullptr);
    static platform::BitmapData& copyBorderPixels(platform::BitmapData& bitmap, std::int32_t frameWidth,
                                                  std::int32_t frameHeight, std::int32_t spaceX,
                                                  std::int32_t spaceY, std::int32_t borderX,
                                                  std::int32_t borderY, std::int32_t columns,
                                                  std::int32_t rows);
    // Null for a frame count below 1.
    static qdr::Ref<platform::BitmapData> generateRotations(const platform::BitmapData& brush,
                                                            std::int32_t frames = 16, bool smoothing = false,
                                                            bool cornerRoom = false);
};
