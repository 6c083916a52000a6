#pragma once

#include "engine/QdrG.h"
#include "platform/display/BitmapData.h"
#include "platform/text/Font.h"
#include "tests/support/DirectoryAssetLibrary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The engine's two fonts read from the source tree (the engine tests run without the embedded catalogue),
// registered once for the program.
inline void registerEngineFonts() {
    static const bool done = [] {
        for (const char* file : {"quadrillo/fonts/pixelsmall.ttf", "quadrillo/fonts/debugsans.ttf"}) {
            std::ifstream in(DirectoryAssetLibrary::repositoryRoot() + "/" + file, std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
            platform::Font::registerFont(platform::Font::fromBytes(std::move(bytes)));
        }
        return true;
    }();
    (void)done;
}

// A pixel as one letter: '.' for (mostly) transparent, 'W' white, 'g' mid grey, 'r' red, '?' anything else.
inline char pixelClass(std::uint32_t argb) {
    if ((argb >> 24) <= 128) {
        return '.';
    }
    const int r = static_cast<int>((argb >> 16) & 0xFF);
    const int g = static_cast<int>((argb >> 8) & 0xFF);
    const int b = static_cast<int>(argb & 0xFF);
    if (r > 200 && g > 200 && b > 200) {
        return 'W';
    }
    if (r > 100 && r < 160 && g > 100 && g < 160 && b > 100 && b < 160) {
        return 'g';
    }
    if (r > 200 && g < 60 && b < 60) {
        return 'r';
    }
    return '?';
}

// The bitmap sampled every `step` pixels, one string per sampled row.
inline std::vector<std::string> samplePicture(const platform::BitmapData& bitmap, int step) {
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.get_height(); y += step) {
        std::string row;
        for (int x = 0; x < bitmap.get_width(); x += step) {
            row += pixelClass(static_cast<std::uint32_t>(bitmap.getPixel32(x, y)));
        }
        rows.push_back(row);
    }
    return rows;
}

class TextFixture : public ::testing::Test {
protected:
    void SetUp() override {
        registerEngineFonts();
        QdrG::staticInit();
    }
    void TearDown() override { QdrG::shutdown(); }
};
