// BitmapData pixel work and image decoding: copyPixels and draw of a 256 x 256 bitmap, decode of a
// 1280 x 720 PNG and JPEG.
#include "platform/display/BitmapData.h"
#include "bench/BenchMain.h"
#include "platform/display/ImageCodec.h"

#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>

#include <cmath>
#include <numbers>
#include <random>

using platform::BitmapData;
using platform::BlendMode;
using platform::ImageCodec;
using platform::Matrix;
using platform::Point;
using platform::Rectangle;

namespace {

qdr::Ref<BitmapData> pattern(int w, int h, bool translucent) {
    auto b = qdr::make<BitmapData>(w, h, true, 0);
    const platform::PixelStore::Edit p = b->editPixels();
    // The fixed seed gives the same picture for the same arguments in every run.
    std::mt19937 rng(7);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Smooth gradients with a little noise: compresses like a picture, not like noise or flat colour.
            std::uint32_t r = static_cast<std::uint32_t>(x * 255 / w);
            std::uint32_t g = static_cast<std::uint32_t>(y * 255 / h);
            // The noise is 0 to 7 and flips only the low three bits, so blue stays within its byte
            // and cannot spill into green: x + y = 300 gives 44, and noise 5 makes it 41.
            std::uint32_t bl = static_cast<std::uint32_t>((x + y) & 0xFF) ^ (rng() & 7);
            // Wraps through 0 to 255: x = 40, y = 0 gives 280 & 255 = 24.
            std::uint32_t a = translucent ? static_cast<std::uint32_t>((x * 7 + y * 3) & 0xFF) : 0xFFu;
            p[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                (a << 24) | (r << 16) | (g << 8) | bl;
        }
    }
    return b;
}

void BM_CopyPixels256(benchmark::State& state) {
    const bool merge = state.range(0) != 0;
    auto src = pattern(256, 256, true);
    auto dst = pattern(256, 256, false);
    Rectangle rect(0, 0, 256, 256);
    Point at(0, 0);
    for (auto _ : state) {
        (void)_;
        // dst is not restored between iterations, so with merge on, each copy works over the last
        // result.
        dst->copyPixels(*src, rect, at, nullptr, nullptr, merge);
        benchmark::DoNotOptimize(dst->pixels().data());
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_CopyPixels256)->Arg(0)->Arg(1)->ArgName("merge");

void BM_Draw256(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    auto src = pattern(256, 256, true);
    auto dst = pattern(256, 256, false);
    Matrix m;
    bool smoothing = false;
    BlendMode mode = BlendMode::NORMAL;
    switch (kind) {
    case 0: // identity
        break;
    case 1: // quarter turn
        // The turn about the origin sends (x, y) to (-y, x), leaving x between -256 and 0; the
        // shift by 256 brings the picture back over dst.
        m.rotate(std::numbers::pi / 2);
        m.translate(256, 0);
        break;
    case 2: // rotated and scaled, bilinear
        // Moves the centre (128, 128) to the origin so that turn and scale act about it; the last
        // step moves it back.
        m.translate(-128, -128);
        m.rotate(0.3);
        m.scale(1.3, 1.3);
        m.translate(128, 128);
        smoothing = true;
        break;
    // Argument 3: the matrix stays the identity, so only the blend mode differs from case 0.
    default: // additive
        mode = BlendMode::ADD;
        break;
    }
    for (auto _ : state) {
        (void)_;
        dst->draw(*src, &m, nullptr, mode, nullptr, smoothing);
        benchmark::DoNotOptimize(dst->pixels().data());
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_Draw256)->DenseRange(0, 3)->ArgName("identity_turn_bilinear_add");

// Drops the alpha byte, as JPEG has none, and packs red, green and blue without row padding for
// the 3-channel writer.
std::vector<std::uint8_t> jpegOf(const BitmapData& b) {
    std::vector<std::uint8_t> rgb;
    for (std::uint32_t p : b.pixels()) {
        rgb.push_back(static_cast<std::uint8_t>(p >> 16));
        rgb.push_back(static_cast<std::uint8_t>(p >> 8));
        rgb.push_back(static_cast<std::uint8_t>(p));
    }
    std::vector<std::uint8_t> out;
    // The encoder hands over its output in pieces, so the callback appends each one to out.
    stbi_write_jpg_to_func(
        [](void* ctx, void* data, int size) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
            v->insert(v->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &out, b.get_width(), b.get_height(), 3, rgb.data(), 90);
    return out;
}

void BM_Decode720p(benchmark::State& state) {
    const bool jpeg = state.range(0) != 0;
    // The JPEG case takes an opaque picture because jpegOf discards alpha. Encoding happens once,
    // before the timed loop.
    auto picture = pattern(1280, 720, !jpeg);
    std::vector<std::uint8_t> bytes = jpeg ? jpegOf(*picture) : ImageCodec::encodePNG(*picture);
    for (auto _ : state) {
        (void)_;
        auto bmp = BitmapData::fromBytes(bytes);
        if (!bmp) {
            state.SkipWithError("decode failed");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        benchmark::DoNotOptimize(bmp->pixels().data());
    }
    // Counts the encoded bytes, not the pixels, so PNG and JPEG rates depend on how far each
    // compressed.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_Decode720p)->Arg(0)->Arg(1)->ArgName("jpeg")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
