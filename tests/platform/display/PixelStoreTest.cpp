#include "platform/display/PixelStore.h"

#include "platform/display/BitmapData.h"
#include "platform/display/ImageCodec.h"
#include "tests/support/FailingDecoderAllocations.h"
#include "tests/support/TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <vector>

using platform::PixelBuffer;
using platform::PixelStore;

namespace {

// A 6 x 4 picture with alpha, every pixel different, as PNG bytes and as the words they decode to.
struct Picture {
    std::vector<std::uint8_t> bytes;
    PixelBuffer words;
    Picture() {
        auto b = qdr::make<platform::BitmapData>(6, 4, true, 0);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                b->setPixel32(x, y,
                              static_cast<std::int32_t>(0x80102030u + static_cast<std::uint32_t>(y * 6 + x)));
            }
        }
        bytes = platform::ImageCodec::encodePNG(*b);
        words = platform::ImageCodec::decode(bytes).argb;
    }
};

PixelStore decoded(const Picture& p) {
    PixelStore store;
    store.assign(p.words, true);
    EXPECT_TRUE(store.keepSource(p.bytes, 6, 4, true));
    return store;
}

} // namespace

// Only words as decoded, with a source that decodes to their size, are released; any write access makes
// them the store's own for good, and a release never changes what a read gives.
TEST(PixelStore, ReleasesOnlyWordsAsDecodedAndReadsThemBackTheSame) {
    const Picture p;
    struct Case {
        std::string name;
        std::function<void(PixelStore&)> before;
        bool releases;
    };
    const std::vector<Case> cases = {
        {"as decoded", [](PixelStore&) {}, true},
        {"read", [](PixelStore& s) { (void)s.read(); }, true},
        {"premultiplied", [](PixelStore& s) { (void)s.premultiplied(); }, true},
        {"edited without a change", [](PixelStore& s) { (void)s.edit(); }, false},
        {"assigned anew", [&](PixelStore& s) { s.assign(p.words, false); }, false},
        {"assigned as decoded", [&](PixelStore& s) { s.assign(p.words, true); }, false},
        {"cleared", [](PixelStore& s) { s.clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelStore store = decoded(p);
        c.before(store);
        const PixelBuffer before = store.read();
        EXPECT_EQ(store.release(), c.releases);
        EXPECT_EQ(store.released(), c.releases);
        EXPECT_FALSE(store.release()) << "once";
        EXPECT_EQ(store.read(), before);
        EXPECT_FALSE(store.released());
        EXPECT_EQ(store.redecodeCount(), c.releases ? 1 : 0);
        EXPECT_EQ(store.replacements(), 0u);
    }
}

// A source is kept only for words as decoded and of its size; a write before, or other bytes, keep none.
TEST(PixelStore, KeepsASourceOnlyForWordsAsDecodedOfItsSize) {
    const Picture p;
    PixelStore store;
    store.assign(p.words, false);
    EXPECT_FALSE(store.keepSource(p.bytes, 6, 4, true)) << "not from a decode";
    store.assign(p.words, true);
    EXPECT_FALSE(store.keepSource(p.bytes, 5, 4, true)) << "another size";
    EXPECT_FALSE(store.keepSource({}, 6, 4, true)) << "no bytes";
    store.edit()[0] ^= 1u;
    EXPECT_FALSE(store.keepSource(p.bytes, 6, 4, true)) << "edited since";
    EXPECT_FALSE(store.canRelease());
}

// Released words that come back through an edit are the decode's, and the edit keeps them from then on.
TEST(PixelStore, AnEditAfterAReleaseDecodesFirstAndKeepsTheWords) {
    const Picture p;
    PixelStore store = decoded(p);
    ASSERT_TRUE(store.release());
    {
        const PixelStore::Edit edit = store.edit();
        EXPECT_TRUE(std::equal(p.words.begin(), p.words.end(), edit.data()));
    }
    EXPECT_EQ(store.redecodeCount(), 1);
    EXPECT_FALSE(store.canRelease());
    EXPECT_FALSE(store.release());
}

// Bytes changed behind the promise give transparent words (opaque black without alpha), counted once as a
// replacement, with a warning; the store then keeps them and never decodes again.
TEST(PixelStore, ASourceThatNoLongerDecodesIsReplacedOnce) {
    for (const bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "with alpha" : "without");
        Picture p;
        PixelStore store;
        store.assign(p.words, true);
        // The shape checked at the decode is the one given here: without alpha it no longer matches.
        ASSERT_TRUE(store.keepSource(p.bytes, 6, 4, alpha));
        ASSERT_TRUE(store.release());
        if (alpha) {
            p.bytes[p.bytes.size() / 2] ^= 0x5Au;
        }
        TraceCapture trace;
        const std::uint64_t version = store.version();
        EXPECT_EQ(store.read(), PixelBuffer(24, alpha ? 0u : 0xFF000000u));
        EXPECT_EQ(store.replacements(), 1u);
        EXPECT_EQ(store.version(), version + 1) << "a texture made of the picture follows";
        EXPECT_EQ(trace.messages.size(), 1u);
        (void)store.read();
        EXPECT_EQ(store.redecodeCount(), 1);
        EXPECT_FALSE(store.canRelease());
    }
}

// The version moves when an edit ends, not when it starts, so that nothing made of the words while the edit
// writes them is taken for current; a read, a release and its decode leave it alone.
TEST(PixelStore, TheVersionMovesWhenAnEditEnds) {
    const Picture p;
    PixelStore store = decoded(p);
    const std::uint64_t start = store.version();
    (void)store.read();
    ASSERT_TRUE(store.release());
    (void)store.premultiplied();
    EXPECT_EQ(store.version(), start) << "the same words";
    {
        const PixelStore::Edit edit = store.edit();
        edit[0] = 0;
        EXPECT_EQ(store.version(), start) << "still writing";
    }
    EXPECT_EQ(store.version(), start + 1);
    const std::uint8_t alpha = store.premultiplied()[3];
    EXPECT_EQ(alpha, 0) << "the premultiplied copy follows the edit";
    store.clear();
    EXPECT_EQ(store.version(), start + 2);
}

// A decode after a release that runs out of memory is no broken promise: the read throws, the words stay
// released with nothing replaced or warned, and the next read decodes them.
TEST(PixelStore, ADecodeOutOfMemoryThrowsAndLeavesTheWordsReleased) {
    const Picture p;
    PixelStore store = decoded(p);
    ASSERT_TRUE(store.release());
    TraceCapture trace;
    {
        const FailingDecoderAllocations failing(0);
        EXPECT_THROW((void)store.read(), std::bad_alloc);
    }
    EXPECT_TRUE(store.released());
    EXPECT_EQ(store.replacements(), 0u);
    EXPECT_TRUE(trace.messages.empty());
    EXPECT_EQ(store.read(), p.words);
    EXPECT_EQ(store.redecodeCount(), 1);
}
