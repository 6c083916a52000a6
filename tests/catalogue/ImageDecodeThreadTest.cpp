#include "catalogue/ImageDecodeThread.h"
#include "game/EmbeddedCatalogue.h"
#include "platform/assets/EmbeddedResources.h"
#include "platform/display/BitmapData.h"
#include "platform/display/ImageCodec.h"
#include "platform/render/TexturePixels.h"
#include "tests/support/DecodeErrorText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <latch>
#include <memory>
#include <optional>
#include <semaphore>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes embedded(const char* path) {
    qdr::EmbeddedCatalogue::registerResources();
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
    flipped[flipped.size() / 2] ^= 0x55;
    Bytes jpegCut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 3));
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

std::vector<std::span<const std::uint8_t>> spans(const std::vector<Source>& s) {
    std::vector<std::span<const std::uint8_t>> out;
    for (const Source& src : s) {
        out.emplace_back(src.bytes);
    }
    return out;
}

// The sources kept alive for the thread, which may outlive the decoder.
struct Decoding {
    Decoding() : Decoding(qdr::ImageDecodeThread::Options{}) {}
    explicit Decoding(qdr::ImageDecodeThread::Options options)
        : s(std::make_shared<const std::vector<Source>>(sources())),
          decoder(spans(*s), withOwner(std::move(options), s)) {}
    static qdr::ImageDecodeThread::Options withOwner(qdr::ImageDecodeThread::Options options,
                                                     std::shared_ptr<const void> owner) {
        options.sourceOwner = std::move(owner);
        return options;
    }
    const std::vector<Source>& src() const { return *s; }

    std::shared_ptr<const std::vector<Source>> s;
    qdr::ImageDecodeThread decoder;
};

// Each result is what a decode on this thread gives: the same pixels, or the same error.
void expectAsDecodedHere(const Source& src, qdr::ImageDecodeThread::Result& got) {
    std::optional<platform::DecodeError> error;
    qdr::Ref<platform::BitmapData> want = platform::BitmapData::fromBytes(src.bytes, &error);
    EXPECT_FALSE(got.exception) << src.name;
    EXPECT_EQ(platform::text(got.error), platform::text(error)) << src.name;
    ASSERT_EQ(got.bitmap != nullptr, want != nullptr) << src.name;
    if (want) {
        EXPECT_EQ(got.bitmap->get_width(), want->get_width()) << src.name;
        EXPECT_EQ(got.bitmap->get_height(), want->get_height()) << src.name;
        EXPECT_EQ(got.bitmap->get_transparent(), want->get_transparent()) << src.name;
        EXPECT_TRUE(got.bitmap->pixels() == want->pixels()) << src.name;
        // Its texture pixels, made on the decoding thread, are those an upload would make here.
        ASSERT_TRUE(got.texture.matches(*got.bitmap)) << src.name;
        const platform::TexturePixels here = platform::TexturePixels::of(*want);
        EXPECT_EQ(got.texture.hasCopy(), here.hasCopy()) << src.name;
        const std::size_t n = want->pixels().size();
        EXPECT_TRUE(
            std::equal(got.texture.words(*got.bitmap), got.texture.words(*got.bitmap) + n, here.words(*want)))
            << src.name;
    } else {
        EXPECT_FALSE(got.texture.hasCopy()) << src.name;
    }
}

TEST(ImageDecodeThread, EveryResultIsTheSequentialDecodeWhateverTheOrderTaken) {
    Decoding d;
    // Backwards, so some results wait for their taker and some takers decode their own.
    for (std::size_t i = d.src().size(); i-- > 0;) {
        qdr::ImageDecodeThread::Result r = d.decoder.take(i);
        expectAsDecodedHere(d.src()[i], r);
    }
}

TEST(ImageDecodeThread, DamagedPicturesReportTheirDecodeErrors) {
    Decoding d;
    std::vector<std::string> errors;
    for (std::size_t i = 0; i < d.src().size(); ++i) {
        errors.push_back(platform::text(d.decoder.take(i).error));
    }
    EXPECT_EQ(errors[0], "");
    EXPECT_NE(errors[1].find("cannot decode PNG"), std::string::npos) << errors[1];
    EXPECT_EQ(errors[2], "");
    EXPECT_NE(errors[3].find("cannot decode PNG"), std::string::npos) << errors[3];
    EXPECT_NE(errors[4].find("cannot decode JPEG"), std::string::npos) << errors[4];
    EXPECT_NE(errors[5].find("cannot decode image"), std::string::npos) << errors[5];
    EXPECT_NE(errors[6].find("cannot decode image"), std::string::npos) << errors[6];
    EXPECT_EQ(errors[7], "");
}

TEST(ImageDecodeThread, ATakeGivesItsResultOnceAndOutOfRangeGivesNothing) {
    Decoding d;
    EXPECT_TRUE(d.decoder.take(0).bitmap);
    qdr::ImageDecodeThread::Result again = d.decoder.take(0);
    EXPECT_FALSE(again.bitmap);
    EXPECT_FALSE(again.error);
    qdr::ImageDecodeThread::Result beyond = d.decoder.take(d.src().size());
    EXPECT_FALSE(beyond.bitmap);
    EXPECT_FALSE(beyond.error);
}

TEST(ImageDecodeThread, DroppingItWithUntakenWorkEndsCleanly) {
    for (int round = 0; round < 5; ++round) {
        Decoding d;
        if (round % 2 == 1) {
            EXPECT_TRUE(d.decoder.take(2).bitmap);
        }
    }
    qdr::ImageDecodeThread none({});
    EXPECT_EQ(none.size(), 0u);
}

// Held at its gate, the thread decodes nothing: a take decodes its own source on the taker's thread, the
// others stay undecoded; opened, the thread decodes the rest, passing over what was taken. A decoder dropped
// while held ends at once.
TEST(ImageDecodeThread, AGateHoldsTheThreadWhileTakesDecodeTheirOwn) {
    {
        const auto gate = std::make_shared<qdr::ImageDecodeThread::Gate>();
        Decoding d({.gate = gate});
        for (std::size_t i = 0; i < d.src().size(); ++i) {
            EXPECT_FALSE(d.decoder.ready(i)) << i;
        }
        qdr::ImageDecodeThread::Result jpeg = d.decoder.take(2);
        expectAsDecodedHere(d.src()[2], jpeg);
        EXPECT_TRUE(jpeg.decodedHere);
        for (std::size_t i : {0u, 1u, 3u, 7u}) {
            EXPECT_FALSE(d.decoder.ready(i)) << i;
        }
        EXPECT_FALSE(d.decoder.ready(d.src().size()));
        gate->open();
        for (std::size_t i = 0; i < d.src().size(); ++i) {
            while (i != 2 && !d.decoder.ready(i)) {
                std::this_thread::yield();
            }
        }
        EXPECT_FALSE(d.decoder.take(2).bitmap) << "taken once";
        for (std::size_t i : {0u, 1u, 7u}) {
            qdr::ImageDecodeThread::Result r = d.decoder.take(i);
            expectAsDecodedHere(d.src()[i], r);
            EXPECT_FALSE(r.decodedHere) << i;
        }
    }
    Decoding never({.gate = std::make_shared<qdr::ImageDecodeThread::Gate>()});
    EXPECT_FALSE(never.decoder.ready(0));
}

// The thread may not run for seconds on a busy core: held in the middle of a decode, it keeps neither a take
// of that picture nor the drop waiting. Let go, it throws its copy away and ends, letting go of the sources.
TEST(ImageDecodeThread, AThreadHeldInADecodeKeepsNeitherATakeNorTheDropWaiting) {
    std::latch entered(1);
    auto release = std::make_shared<std::binary_semaphore>(0);
    std::weak_ptr<const std::vector<Source>> sourcesHeld;
    {
        Decoding d({.beforeDecode = [&entered, release](std::size_t index) {
            if (index == 0) {
                entered.count_down();
                release->acquire();
            }
        }});
        sourcesHeld = d.s;
        entered.wait();
        qdr::ImageDecodeThread::Result png = d.decoder.take(0);
        EXPECT_TRUE(png.decodedHere);
        expectAsDecodedHere(d.src()[0], png);
        EXPECT_FALSE(d.decoder.ready(0));
        qdr::ImageDecodeThread::Result next = d.decoder.take(2);
        expectAsDecodedHere(d.src()[2], next);
    } // dropped while the thread is held
    EXPECT_FALSE(sourcesHeld.expired()) << "the held thread still has its sources";
    release->release();
    // The deadline only ends a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!sourcesHeld.expired() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(sourcesHeld.expired()) << "the thread ended";
}

// The slot's status is the one record of a picture: the thread's steps, then the owner's, each once and in
// order. A result the owner holds while the thread is still inside that decode is the owner's own, which the
// thread's late copy, let go, leaves as it is.
TEST(ImageDecodeThread, TheOwnersStepsFollowTheThreadsAndAHeldResultIsTheOwners) {
    using Status = qdr::ImageDecodeThread::Status;
    std::latch entered(1);
    auto release = std::make_shared<std::binary_semaphore>(0);
    auto gate = std::make_shared<qdr::ImageDecodeThread::Gate>();
    Decoding d({.gate = gate, .beforeDecode = [&entered, release](std::size_t index) {
                    if (index == 0) {
                        entered.count_down();
                        release->acquire();
                    }
                }});
    EXPECT_EQ(d.decoder.status(0), Status::Waiting);
    // Held before the thread starts: decoded here, then handed on and taken.
    qdr::ImageDecodeThread::Result& last = d.decoder.hold(7);
    EXPECT_EQ(d.decoder.status(7), Status::Held);
    EXPECT_TRUE(last.decodedHere);
    expectAsDecodedHere(d.src()[7], last);
    d.decoder.markUploaded(7);
    EXPECT_EQ(d.decoder.status(7), Status::Uploaded);
    EXPECT_EQ(&d.decoder.hold(7), &last) << "held once";
    EXPECT_EQ(d.decoder.status(7), Status::Uploaded) << "no step back";

    gate->open();
    entered.wait();
    EXPECT_EQ(d.decoder.status(0), Status::Claimed);
    qdr::ImageDecodeThread::Result& first = d.decoder.hold(0);
    EXPECT_TRUE(first.decodedHere);
    const qdr::Ref<platform::BitmapData> bitmap = first.bitmap;
    release->release();
    // The thread goes on to the others; the deadline only ends a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!d.decoder.ready(6) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(d.decoder.ready(6));
    EXPECT_EQ(d.decoder.status(0), Status::Held);
    EXPECT_EQ(first.bitmap, bitmap) << "the thread's copy went, the owner's stayed";
    expectAsDecodedHere(d.src()[0], first);

    // Ready, then held without a decode here, then taken whole.
    EXPECT_EQ(d.decoder.status(2), Status::Ready);
    EXPECT_FALSE(d.decoder.hold(2).decodedHere);
    qdr::ImageDecodeThread::Result jpeg = d.decoder.take(2);
    EXPECT_EQ(d.decoder.status(2), Status::Taken);
    expectAsDecodedHere(d.src()[2], jpeg);
    EXPECT_FALSE(d.decoder.hold(2).bitmap) << "nothing held once taken";
    EXPECT_FALSE(d.decoder.take(2).bitmap);
    qdr::ImageDecodeThread::Result taken = d.decoder.take(7);
    EXPECT_TRUE(taken.bitmap) << "taken after its upload";
    EXPECT_EQ(d.decoder.status(7), Status::Taken);
}

} // namespace
