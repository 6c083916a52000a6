// What a bitmap's texture holds and what each upload does, without GL: the part of a picture as decoded,
// whole uploads once wrapped or edited, and CPU pixels released and decoded again.
#include "platform/render/TextureResidency.h"
#include "platform/display/BitmapData.h"
#include "platform/display/ImageCodec.h"
#include "platform/geom/Rectangle.h"
#include "platform/render/DrawList.h"
#include "platform/render/TexturePixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

using Frame = TextureSource::TexelFrame;

std::string text(const Frame& f) {
    return std::to_string(f.x) + "," + std::to_string(f.y) + " " + std::to_string(f.width) + "x" +
           std::to_string(f.height);
}

// A transparent `width` x `height` picture with `shown` filled, as PNG bytes.
std::vector<std::uint8_t> picture(int width, int height, std::optional<Rectangle> shown,
                                  std::uint32_t argb = 0xC0FF8000u) {
    auto b = qdr::make<BitmapData>(width, height, true, 0);
    if (shown) {
        b->fillRect(*shown, static_cast<std::int32_t>(argb));
    }
    return ImageCodec::encodePNG(*b);
}

// The GPU side left out: a new name for every texture made.
struct NoGpu : DrawList::Gpu {
    std::uint32_t upload(std::uint32_t, const TextureResidency::Upload&, const std::uint32_t*, int) override {
        return ++names;
    }
    void link(const ShaderFilter&, TextureSource::Program&) override {}
    std::uint32_t names = 0;
};

// Carries out what the residency answers as the GL backend does outside a frame, through a list of that
// one upload; the upload made, or none when the texture held is current.
std::optional<TextureResidency::Upload> upload(TextureResidency& r, BitmapData& bitmap) {
    if (r.current(bitmap)) {
        return std::nullopt;
    }
    NoGpu gpu;
    DrawList once;
    once.stageTexture(bitmap, r);
    const TextureResidency::Upload up = once.textureUpdates()[0].upload;
    once.carryOut(gpu);
    return up;
}

} // namespace

// A picture as decoded whose showing texels leave out a quarter of it or more keeps those and one texel
// around them, held to its edges; anything more, or an opaque one, goes whole; nothing showing keeps one
// texel. Pictures from bytes that are not kept, and so keep their pixels, go whole.
TEST(TextureResidency, APictureAsDecodedKeepsThePartAroundItsShowingTexels) {
    struct Case {
        const char* name;
        int width;
        int height;
        std::optional<Rectangle> shown;
        bool kept;
        Frame frame;
    };
    const Case cases[] = {
        {"inner", 64, 48, Rectangle(20, 10, 18, 16), true, {19, 9, 20, 18}},
        {"at the left and bottom edges", 64, 48, Rectangle(0, 30, 12, 18), true, {0, 29, 13, 19}},
        // The part of 40 x 30 leaves out just a quarter; of 40 x 31, less.
        {"a quarter left out", 40, 40, Rectangle(0, 0, 40, 29), true, {0, 0, 40, 30}},
        {"less than a quarter left out", 40, 40, Rectangle(0, 0, 40, 30), true, {0, 0, 40, 40}},
        {"all of it", 16, 16, Rectangle(0, 0, 16, 16), true, {0, 0, 16, 16}},
        {"nothing", 16, 16, std::nullopt, true, {0, 0, 1, 1}},
        {"bytes not kept", 64, 48, Rectangle(20, 10, 18, 16), false, {0, 0, 64, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = picture(c.width, c.height, c.shown);
        qdr::Ref<BitmapData> b = c.kept ? BitmapData::fromKeptBytes(bytes) : BitmapData::fromBytes(bytes);
        ASSERT_TRUE(b);
        TextureResidency r;
        EXPECT_FALSE(r.current(*b));
        const auto up = upload(r, *b);
        ASSERT_TRUE(up);
        EXPECT_EQ(text(up->frame), text(c.frame));
        EXPECT_EQ(up->releasePixels, c.kept);
        EXPECT_TRUE(r.current(*b));
        EXPECT_EQ(text(r.frameOf(*b)), text(c.frame));
        EXPECT_FALSE(upload(r, *b)) << "kept as it is";
    }
}

// Once a draw wraps, the picture is uploaded whole from then on (draws built before map into the part held);
// a picture already whole needs no upload. Its pixels go again after.
TEST(TextureResidency, AWrappingDrawTakesTheWholePictureFromThenOn) {
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "held whole" : "held as a part");
        const std::vector<std::uint8_t> bytes =
            picture(64, 48, whole ? Rectangle(0, 0, 64, 48) : Rectangle(20, 10, 18, 16));
        qdr::Ref<BitmapData> b = BitmapData::fromKeptBytes(bytes);
        ASSERT_TRUE(b);
        TextureResidency r;
        ASSERT_TRUE(upload(r, *b));
        EXPECT_FALSE(r.whole());
        EXPECT_EQ(r.wrap(*b), !whole);
        EXPECT_TRUE(r.whole());
        EXPECT_EQ(r.current(*b), whole);
        const auto up = upload(r, *b);
        ASSERT_EQ(up.has_value(), !whole);
        if (up) {
            EXPECT_EQ(text(up->frame), "0,0 64x48");
            EXPECT_TRUE(up->releasePixels);
            EXPECT_EQ(b->redecodeCount(), 1) << "the whole upload decodes the freed pixels";
        }
        EXPECT_FALSE(b->hasResidentPixels());
        EXPECT_EQ(text(r.frameOf(*b)), "0,0 64x48");
        EXPECT_FALSE(r.wrap(*b)) << "once";
        EXPECT_FALSE(upload(r, *b));
    }
}

// An edit bumps the version: the next upload is whole, whether a part or the whole was held, and the edited
// pixels are never released.
TEST(TextureResidency, AnEditedPictureGoesWholeAndKeepsItsPixels) {
    struct Case {
        const char* name;
        Rectangle shown;
    };
    const Case cases[] = {{"held as a part", Rectangle(20, 10, 18, 16)},
                          {"held whole", Rectangle(0, 0, 64, 48)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = picture(64, 48, c.shown);
        qdr::Ref<BitmapData> b = BitmapData::fromKeptBytes(bytes);
        ASSERT_TRUE(b);
        TextureResidency r;
        ASSERT_TRUE(upload(r, *b));
        EXPECT_FALSE(b->hasResidentPixels());
        b->setPixel32(2, 2, static_cast<std::int32_t>(0xFF00FF00u));
        EXPECT_EQ(b->redecodeCount(), 1) << "the edit decodes the freed pixels first";
        EXPECT_FALSE(r.current(*b));
        const auto up = upload(r, *b);
        ASSERT_TRUE(up);
        EXPECT_EQ(text(up->frame), "0,0 64x48");
        EXPECT_FALSE(up->releasePixels);
        EXPECT_FALSE(up->keepMask);
        EXPECT_TRUE(b->hasResidentPixels());
        b->setPixel32(3, 2, static_cast<std::int32_t>(0xFF00FF00u));
        const auto again = upload(r, *b);
        ASSERT_TRUE(again);
        EXPECT_EQ(text(again->frame), "0,0 64x48");
        EXPECT_TRUE(b->hasResidentPixels());
        EXPECT_EQ(b->redecodeCount(), 1);
    }
}

// Released pixels come back at the first access, once, and then stay; the texture held stays current. The
// showing texels of an area are answered from the mask kept at the upload, without decoding.
TEST(TextureResidency, ReleasedPixelsDecodeAgainOnlyWhenRead) {
    const std::vector<std::uint8_t> bytes = picture(64, 48, Rectangle(20, 10, 18, 16));
    qdr::Ref<BitmapData> b = BitmapData::fromKeptBytes(bytes);
    ASSERT_TRUE(b);
    TextureResidency r;
    const auto up = upload(r, *b);
    ASSERT_TRUE(up);
    EXPECT_TRUE(up->releasePixels && up->keepMask);
    EXPECT_FALSE(b->hasResidentPixels());

    struct Area {
        int x0, y0, x1, y1;
        TextureSource::TexelBox box;
    };
    const Area areas[] = {
        {0, 0, 64, 48, {20, 10, 38, 26, false}},
        {0, 0, 30, 20, {20, 10, 30, 20, false}},
        {25, 15, 64, 48, {25, 15, 38, 26, false}},
        {0, 0, 10, 48, {0, 0, 0, 0, false}},
    };
    for (const Area& a : areas) {
        SCOPED_TRACE(std::to_string(a.x0) + "," + std::to_string(a.y0));
        for (int twice = 0; twice < 2; ++twice) {
            const auto box = r.visibleTexels(*b, a.x0, a.y0, a.x1, a.y1);
            EXPECT_EQ(box.x0, a.box.x0);
            EXPECT_EQ(box.y0, a.box.y0);
            EXPECT_EQ(box.x1, a.box.x1);
            EXPECT_EQ(box.y1, a.box.y1);
        }
    }
    EXPECT_EQ(b->redecodeCount(), 0);
    EXPECT_FALSE(b->hasResidentPixels());

    EXPECT_EQ(static_cast<std::uint32_t>(b->getPixel32(25, 15)), 0xC0FF8000u);
    EXPECT_EQ(b->redecodeCount(), 1);
    EXPECT_TRUE(b->hasResidentPixels());
    EXPECT_EQ(static_cast<std::uint32_t>(b->getPixel32(0, 0)), 0u);
    EXPECT_EQ(b->redecodeCount(), 1) << "once";
    EXPECT_TRUE(r.current(*b));
    EXPECT_FALSE(upload(r, *b)) << "the texture held stays";
    EXPECT_TRUE(b->hasResidentPixels()) << "and the pixels read stay";

    // Released again (as a dump does), they come back again.
    EXPECT_TRUE(b->releasePixels());
    EXPECT_EQ(b->clone()->getPixel32(25, 15), b->getPixel32(25, 15));
    EXPECT_EQ(b->redecodeCount(), 2);
}

// The residency's status is the one record of a staged upload: only the entry it waits for moves it, so an
// earlier entry for the same texture, another list's entry, or a drop after the carry-out leaves it as it
// is; a drop of the entry it waits for makes it stale, and the next walk stages it again.
TEST(TextureResidency, OnlyTheEntryStagedLastMovesTheStatus) {
    using Status = TextureResidency::Status;
    auto b = qdr::make<BitmapData>(8, 8, true, static_cast<std::int32_t>(0xFF336699u));
    NoGpu gpu;
    // Lists are compared, never followed.
    const int lists[2] = {};
    const void* a = &lists[0];
    const void* other = &lists[1];

    TextureResidency r;
    EXPECT_EQ(r.status(), Status::Stale);
    EXPECT_FALSE(r.current(*b));
    TexturePixels first = TexturePixels::of(*b);
    const TextureResidency::Upload up0 = r.stage(*b, first, a, 0);
    EXPECT_EQ(r.status(), Status::Staged);
    EXPECT_EQ(r.stagedAt(a), std::optional<std::uint32_t>(0));
    EXPECT_FALSE(r.stagedAt(other));
    EXPECT_TRUE(r.current(*b)) << "answers as after the upload";
    r.abandon(other, 0);
    r.abandon(a, 1);
    EXPECT_EQ(r.stagedAt(a), std::optional<std::uint32_t>(0)) << "not the entry it waits for";

    // Edited in the walk: staged again at a later entry, which the earlier one's carry-out leaves waiting.
    b->setPixel32(0, 0, 0);
    TexturePixels second = TexturePixels::of(*b);
    const TextureResidency::Upload up1 = r.stage(*b, second, a, 1);
    EXPECT_EQ(r.carryOut(*b, up0, first, gpu, a, 0), 1u);
    EXPECT_EQ(r.stagedAt(a), std::optional<std::uint32_t>(1));
    r.abandon(a, 0);
    EXPECT_EQ(r.status(), Status::Staged) << "the earlier entry is carried out already";
    EXPECT_EQ(r.carryOut(*b, up1, second, gpu, a, 1), 2u);
    EXPECT_EQ(r.status(), Status::Current);
    EXPECT_EQ(r.texture(), 2u);
    r.abandon(a, 1);
    EXPECT_EQ(r.status(), Status::Current) << "dropped after its carry-out";

    // Staged in one list and brought up to date through another before the first is dropped: current.
    b->setPixel32(1, 0, 0);
    TexturePixels third = TexturePixels::of(*b);
    r.stage(*b, third, a, 0);
    TexturePixels fourth = TexturePixels::of(*b);
    const TextureResidency::Upload up3 = r.stage(*b, fourth, other, 0);
    EXPECT_EQ(r.carryOut(*b, up3, fourth, gpu, other, 0), 3u);
    r.abandon(a, 0);
    EXPECT_EQ(r.status(), Status::Current);
    EXPECT_TRUE(r.current(*b));

    // Dropped while it waits: stale, and the walk stages it again into the name held.
    b->setPixel32(2, 0, 0);
    {
        DrawList dropped;
        dropped.stageTexture(*b, r);
        EXPECT_EQ(r.stagedAt(&dropped), std::optional<std::uint32_t>(0));
    }
    EXPECT_EQ(r.status(), Status::Stale);
    EXPECT_FALSE(r.current(*b));
    EXPECT_TRUE(upload(r, *b));
    EXPECT_EQ(r.status(), Status::Current);
}
