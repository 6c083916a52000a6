/*
 * Checks that pictures decoded by a pool on its own thread match a plain decode on the test's
 * thread, for good, damaged and empty input. The tests build the same list of sources, give the
 * pool spans over it and collect results by index with take, while ready polls without collecting.
 * The spans own nothing, so each test declares its sources before the pool and thereby destroys
 * them after it. A gate makes the timing certain where a test needs the thread held back.
 */
#include "catalogue/ImageDecodePool.h"
#include "catalogue/EmbeddedCatalogue.h"
#include "platform/assets/EmbeddedResources.h"
#include "platform/display/BitmapData.h"
#include "platform/display/ImageCodec.h"
#include "platform/render/TexturePixels.h"
#include "tests/support/DecodeErrorText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns a copy, so callers may damage the bytes. A path that isn't found fails the test but
// doesn't stop it, and gives empty bytes.
Bytes embedded(const char* path) {
    EmbeddedCatalogue::registerResources();
    std::optional<platform::ResourceInfo> info = platform::EmbeddedResources::findByPath(path);
    EXPECT_TRUE(info) << path;
    return info ? Bytes(info->bytes.begin(), info->bytes.end()) : Bytes{};
}

struct Source {
    const char* name;
    Bytes bytes;
};

// Good pictures of both formats among damaged ones, large and small.
std::vector<Source> sources() {
    const Bytes png = embedded("assets/images/faces.png");
    const Bytes jpeg = embedded("assets/images/bg.jpg");
    Bytes flipped = png;
    // XOR with a nonzero value is sure to change the byte (0x00 becomes 0x55) while the length
    // stays the same.
    flipped[flipped.size() / 2] ^= 0x55;
    Bytes jpegCut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 3));
    // The tests address these by position: 0, 2 and 7 decode, the rest fail. Reordering them
    // breaks the fixed indexes below.
    return {
        {"png", png},
        {"png with a flipped byte", flipped},
        {"jpeg", jpeg},
        {"png cut short", Bytes(png.begin(), png.begin() + 100)},
        {"jpeg cut short", jpegCut},
        {"no image", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}},
        {"empty", Bytes{}},
        {"small png", embedded("quadrillo/images/logo/default.png")},
    };
}

// The views point into s, which must stay alive and unchanged while they are used. An empty source
// still gets its zero-length span, so indexes match those of s.
std::vector<std::span<const std::uint8_t>> spans(const std::vector<Source>& s) {
    std::vector<std::span<const std::uint8_t>> out;
    for (const Source& src : s) {
        out.emplace_back(src.bytes);
    }
    return out;
}

// Each result is what a decode on this thread gives: the same pixels, or the same error.
void expectAsDecodedHere(const Source& src, ImageDecodePool::Result& got) {
    std::optional<platform::DecodeError> error;
    Ref<platform::BitmapData> want = platform::BitmapData::fromBytes(src.bytes, &error);
    EXPECT_FALSE(got.exception) << src.name;
    EXPECT_EQ(platform::text(got.error), platform::text(error)) << src.name;
    // Asserted because the lines below dereference both bitmaps. A failure leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(got.bitmap != nullptr, want != nullptr) << src.name;
    if (want) {
        EXPECT_EQ(got.bitmap->get_width(), want->get_width()) << src.name;
        EXPECT_EQ(got.bitmap->get_height(), want->get_height()) << src.name;
        EXPECT_EQ(got.bitmap->get_transparent(), want->get_transparent()) << src.name;
        EXPECT_TRUE(got.bitmap->pixels() == want->pixels()) << src.name;
        // Its texture pixels, made on the pool's thread, are those an upload would make here.
        ASSERT_TRUE(got.texture.matches(*got.bitmap)) << src.name;
        const platform::TexturePixels here = platform::TexturePixels::of(*want);
        EXPECT_EQ(got.texture.hasCopy(), here.hasCopy()) << src.name;
        // words gives a start without a length, so the compare takes its count from the wanted
        // picture's pixels.
        const std::size_t n = want->pixels().size();
        EXPECT_TRUE(
            std::equal(got.texture.words(*got.bitmap), got.texture.words(*got.bitmap) + n, here.words(*want)))
            << src.name;
    } else {
        EXPECT_FALSE(got.texture.hasCopy()) << src.name;
    }
}

TEST(ImageDecodePool, EveryResultIsTheSequentialDecodeWhateverTheOrderTaken) {
    const std::vector<Source> s = sources();
    ImageDecodePool pool(spans(s));
    // Backwards, so some results wait for their taker and some takers wait for their result.
    for (std::size_t i = s.size(); i-- > 0;) {
        // The loop tests i before lowering it, so eight sources are taken as 7 down to 0 and the
        // unsigned index never wraps inside the body.
        ImageDecodePool::Result r = pool.take(i);
        expectAsDecodedHere(s[i], r);
    }
}

TEST(ImageDecodePool, DamagedPicturesReportTheirDecodeErrors) {
    const std::vector<Source> s = sources();
    ImageDecodePool pool(spans(s));
    std::vector<std::string> errors;
    for (std::size_t i = 0; i < s.size(); ++i) {
        errors.push_back(platform::text(pool.take(i).error));
    }
    EXPECT_EQ(errors[0], "");
    EXPECT_NE(errors[1].find("cannot decode PNG"), std::string::npos) << errors[1];
    EXPECT_EQ(errors[2], "");
    EXPECT_NE(errors[3].find("cannot decode PNG"), std::string::npos) << errors[3];
    EXPECT_NE(errors[4].find("cannot decode JPEG"), std::string::npos) << errors[4];
    // Bytes of neither format, like no bytes at all, get the general message, while damaged
    // pictures above still name their format.
    EXPECT_NE(errors[5].find("cannot decode image"), std::string::npos) << errors[5];
    EXPECT_NE(errors[6].find("cannot decode image"), std::string::npos) << errors[6];
    EXPECT_EQ(errors[7], "");
}

TEST(ImageDecodePool, ATakeGivesItsResultOnceAndOutOfRangeGivesNothing) {
    const std::vector<Source> s = sources();
    ImageDecodePool pool(spans(s));
    EXPECT_TRUE(pool.take(0).bitmap);
    // A second take comes back with neither bitmap nor error, which tells it apart from a failed
    // decode, where the error is set.
    ImageDecodePool::Result again = pool.take(0);
    EXPECT_FALSE(again.bitmap);
    EXPECT_FALSE(again.error);
    ImageDecodePool::Result beyond = pool.take(s.size());
    EXPECT_FALSE(beyond.bitmap);
    EXPECT_FALSE(beyond.error);
}

TEST(ImageDecodePool, DroppingThePoolWithUntakenWorkEndsCleanly) {
    const std::vector<Source> s = sources();
    for (int round = 0; round < 5; ++round) {
        ImageDecodePool pool(spans(s));
        // Rounds 0, 2 and 4 drop the pool untouched; rounds 1 and 3 take one picture first,
        // leaving the others.
        if (round % 2 == 1) {
            EXPECT_TRUE(pool.take(2).bitmap);
        }
    }
    ImageDecodePool none({});
    EXPECT_EQ(none.size(), 0u);
}

// Held at its gate, the pool decodes nothing: a take decodes its own source on the taker's thread, the
// others stay undecoded; opened, the thread decodes the rest, passing over what was taken. A pool dropped
// while held ends at once.
TEST(ImageDecodePool, AGateHoldsTheThreadWhileTakesDecodeTheirOwn) {
    const std::vector<Source> s = sources();
    {
        const auto gate = std::make_shared<ImageDecodePool::Gate>();
        ImageDecodePool pool(spans(s), gate);
        // With the gate closed this can't race with the thread, so not ready is a certain answer.
        for (std::size_t i = 0; i < s.size(); ++i) {
            EXPECT_FALSE(pool.ready(i)) << i;
        }
        ImageDecodePool::Result jpeg = pool.take(2);
        expectAsDecodedHere(s[2], jpeg);
        // A taken picture still counts as ready, though a further take gives nothing. The polling
        // loop below covers index 2 as well and would never end otherwise.
        EXPECT_TRUE(pool.ready(2));
        for (std::size_t i : {0u, 1u, 3u, 7u}) {
            EXPECT_FALSE(pool.ready(i)) << i;
        }
        EXPECT_FALSE(pool.ready(s.size()));
        gate->open();
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Failed decodes must become ready too, since the loop waits for every source, damaged
            // ones included.
            while (!pool.ready(i)) {
                std::this_thread::yield();
            }
        }
        EXPECT_FALSE(pool.take(2).bitmap) << "taken once";
        for (std::size_t i : {0u, 1u, 7u}) {
            ImageDecodePool::Result r = pool.take(i);
            expectAsDecodedHere(s[i], r);
        }
    }
    // The test keeps no handle on this gate, so it is never opened, and the test can finish only
    // if dropping the pool doesn't wait for it.
    ImageDecodePool never(spans(s), std::make_shared<ImageDecodePool::Gate>());
    EXPECT_FALSE(never.ready(0));
}

} // namespace
