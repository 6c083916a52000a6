/*
 * Starts the facade in tile mode for graphics tests and registers the repository as the default
 * asset library. The helpers pixels and read convert between bitmaps and row-by-row lists of
 * unsigned colours, so a test can write and compare whole images as literals.
 */
#pragma once

#include "engine/QdrG.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/assets/Assets.h"
#include "platform/display/BitmapData.h"
#include "tests/support/DirectoryAssetLibrary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The facade in tile rendering with the repository's files as assets.
class GraphicsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QdrG::staticInit();
        QdrG::renderTile = true;
        QdrG::renderBlit = false;
        DirectoryAssetLibrary::registerRepository();
    }
    void TearDown() override {
        // The bitmap front end is reached through the facade, so its cache is reset before
        // shutdown.
        QdrG::bitmap->reset();
        QdrG::shutdown();
        platform::Assets::shutdown();
    }

    // Colours such as 0xFFFF0000 exceed the largest int32; the cast keeps their bits and read
    // casts them back.
    static std::int32_t argb(std::uint32_t v) { return static_cast<std::int32_t>(v); }

    // A bitmap of w x h whose pixels are given row by row.
    static qdr::Ref<platform::BitmapData> pixels(int w, int h, const std::vector<std::uint32_t>& values) {
        auto b = qdr::make<platform::BitmapData>(w, h, true, 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // In a bitmap 3 wide, the pixel at x 2, y 1 is value 5. The list must hold at
                // least w * h entries.
                b->setPixel32(x, y, argb(values[static_cast<std::size_t>(y * w + x)]));
            }
        }
        return b;
    }
    // The pixels row by row.
    static std::vector<std::uint32_t> read(const platform::BitmapData& b) {
        std::vector<std::uint32_t> out;
        for (int y = 0; y < b.get_height(); ++y) {
            for (int x = 0; x < b.get_width(); ++x) {
                out.push_back(static_cast<std::uint32_t>(b.getPixel32(x, y)));
            }
        }
        return out;
    }
    static std::size_t cacheSize() { return QdrG::bitmap->get_cache().size(); }
};
