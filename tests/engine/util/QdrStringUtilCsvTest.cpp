/*
 * Checks how pictures become rows of comma-separated numbers, where by default a black pixel gives
 * 1 and a white one 0. Pixels arrive by three routes: a bitmap passed directly, an asset id looked
 * up in the registered library, and a class that is instantiated to get its picture. The routes
 * share one two-pixel picture, so the same short texts are expected from each of them. Inputs
 * without usable pixels must give empty text.
 */
#include "engine/util/QdrStringUtil.h"

#include "core/QdrClass.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/assets/Assets.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::int32_t kBlack = static_cast<std::int32_t>(0xFF000000U);
constexpr std::int32_t kWhite = static_cast<std::int32_t>(0xFFFFFFFFU);

// 2 x 1: black, white.
qdr::Ref<platform::BitmapData> blackWhite() {
    auto b = qdr::make<platform::BitmapData>(2, 1, true, kBlack);
    b->setPixel32(1, 0, kWhite);
    return b;
}

TEST(QdrStringUtilCsv, BitmapToCSV) {
    auto b = blackWhite();
    EXPECT_EQ(QdrStringUtil::bitmapToCSV(b), "1, 0");
    EXPECT_EQ(QdrStringUtil::bitmapToCSV(b, true), "0, 1");
    // Scale 2 repeats pixels across and rows down, so 2 x 1 becomes 4 x 2.
    EXPECT_EQ(QdrStringUtil::bitmapToCSV(b, false, 2), "1, 1, 0, 0\n1, 1, 0, 0");
    EXPECT_EQ(QdrStringUtil::bitmapToCSV(b, false, -3), "1, 0") << "a scale below 1 counts as 1";
    // A fully transparent black pixel still reads as black: only the 24-bit colour counts.
    b->setPixel32(1, 0, 0);
    EXPECT_EQ(QdrStringUtil::bitmapToCSV(b), "1, 1");
    EXPECT_EQ(QdrStringUtil::bitmapToCSV(static_cast<const platform::BitmapData*>(nullptr)), "");
    // A scale of 1,048,576 would need 2,097,152 x 1,048,576 pixels, more than a 32-bit count can
    // hold.
    EXPECT_EQ(QdrStringUtil::bitmapToCSV(blackWhite(), false, 1 << 20), "") << "too large to enlarge";
}

TEST(QdrStringUtilCsv, ColourMapIsMaskedInPlace) {
    auto b = qdr::make<platform::BitmapData>(3, 1, false, kWhite);
    b->setPixel32(0, 0, kBlack);
    b->setPixel32(2, 0, static_cast<std::int32_t>(0xFF123456U));
    // A pixel's number is its colour's index in the map: white 0, black 1, and -1 for the unlisted
    // 0x123456.
    std::vector<std::int32_t> map{kWhite, kBlack};
    EXPECT_EQ(QdrStringUtil::bitmapToCSV(b, false, 1, &map), "1, 0, -1");
    // The caller's own vector loses its alpha bytes, so it no longer holds the ARGB values it was
    // filled with.
    EXPECT_EQ(map, (std::vector<std::int32_t>{0xFFFFFF, 0}));
}

// An image library holding one picture, and image classes of both kinds.
class OneImageLibrary : public platform::AssetLibrary {
public:
    bool exists(const std::string& id, std::optional<platform::AssetType> type) override {
        return id == "img.png" && (!type || *type == platform::AssetType::IMAGE);
    }
    qdr::Ref<platform::BitmapData> getBitmapData(const std::string& id) override {
        return id == "img.png" ? blackWhite() : nullptr;
    }
};

// The conversion gets just a class, so construct must work without arguments.
class BlackWhiteData : public platform::BitmapData {
public:
    void construct() {
        platform::BitmapData::construct(2, 1, true, kBlack);
        setPixel32(1, 0, kWhite);
    }
};

class BlackWhiteBitmap : public platform::Bitmap {
public:
    void construct() { platform::Bitmap::construct(blackWhite()); }
};

class EmptyBitmap : public platform::Bitmap {
public:
    void construct() { platform::Bitmap::construct(); }
};

TEST(QdrStringUtilCsv, ImageToCSV) {
    platform::Assets::registerLibrary("default", qdr::make<OneImageLibrary>());
    EXPECT_EQ(QdrStringUtil::imageToCSV("img.png", true), "0, 1");
    EXPECT_EQ(QdrStringUtil::imageToCSV("missing.png"), "") << "an id the store lacks gives empty text";
    // Registration is static state that outlives the test, so the entry is replaced with null
    // here.
    platform::Assets::registerLibrary("default", nullptr);

    EXPECT_EQ(QdrStringUtil::imageToCSV(&QdrClass::define<BlackWhiteData>("test.BlackWhiteData")), "1, 0");
    EXPECT_EQ(
        QdrStringUtil::imageToCSV(&QdrClass::define<BlackWhiteBitmap>("test.BlackWhiteBitmap"), false, 2),
        "1, 1, 0, 0\n1, 1, 0, 0");
    EXPECT_EQ(QdrStringUtil::imageToCSV(&QdrClass::define<EmptyBitmap>("test.EmptyBitmap")), "");
    EXPECT_EQ(QdrStringUtil::imageToCSV(static_cast<const QdrClass*>(nullptr)), "");
}

} // namespace
