#include "platform/display/ImageCodec.h"
#include "platform/display/BitmapData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using platform::BitmapData;
using platform::DecodedImage;
using platform::ImageCodec;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes fixture(const std::string& name) {
    const char* dir = std::getenv("QDR_TEST_DATA");
    std::string path = std::string(dir ? dir : "tests/data") + "/images/" + name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing fixture " << path;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t pixel(const DecodedImage& img, int x, int y) {
    return img.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                    static_cast<std::size_t>(x)];
}

// The formula tools/make-image-fixtures.py draws its 9 x 7 PNGs with.
std::uint32_t rgbaAt(int x, int y) {
    std::uint32_t r = static_cast<std::uint32_t>(x * 20);
    std::uint32_t g = static_cast<std::uint32_t>(y * 30);
    std::uint32_t b = static_cast<std::uint32_t>((x + y) * 10);
    std::uint32_t a = static_cast<std::uint32_t>(255 - x * 10);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
    }
    return c ^ 0xFFFFFFFFu;
}

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 24);
    b[at + 1] = static_cast<std::uint8_t>(v >> 16);
    b[at + 2] = static_cast<std::uint8_t>(v >> 8);
    b[at + 3] = static_cast<std::uint8_t>(v);
}

// Rewrites every chunk checksum that can be located, so mutated PNGs reach the decoder proper.
void fixPngChecksums(Bytes& b) {
    std::size_t pos = 8;
    while (pos + 12 <= b.size()) {
        std::uint32_t len = (std::uint32_t{b[pos]} << 24) | (std::uint32_t{b[pos + 1]} << 16) |
                            (std::uint32_t{b[pos + 2]} << 8) | b[pos + 3];
        if (len > b.size() - pos - 12) {
            return;
        }
        put32(b, pos + 8 + len, crc32(&b[pos + 4], std::size_t{len} + 4));
        pos += std::size_t{len} + 12;
    }
}

const char* const kPngs[] = {"rgba8.png", "interlaced.png", "rgba16.png",
                             "grey8.png", "grey16.png",     "palette_trns.png"};
const char* const kJpegs[] = {"baseline.jpg", "progressive.jpg"};

} // namespace

TEST(ImageCodec, DecodesEightAndSixteenBitRgbaPlainAndInterlaced) {
    for (const char* name : {"rgba8.png", "interlaced.png", "rgba16.png"}) {
        DecodedImage img = ImageCodec::decode(fixture(name));
        ASSERT_TRUE(img.ok()) << name << ": " << img.error;
        EXPECT_EQ(img.width, 9);
        EXPECT_EQ(img.height, 7);
        EXPECT_TRUE(img.hasAlpha);
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 9; ++x) {
                EXPECT_EQ(pixel(img, x, y), rgbaAt(x, y)) << name << " at " << x << "," << y;
            }
        }
    }
}

TEST(ImageCodec, DecodesGreyAndPaletteWithTransparency) {
    for (const char* name : {"grey8.png", "grey16.png"}) {
        DecodedImage img = ImageCodec::decode(fixture(name));
        ASSERT_TRUE(img.ok()) << name << ": " << img.error;
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 9; ++x) {
                std::uint32_t v = static_cast<std::uint32_t>(x * 25 + y);
                EXPECT_EQ(pixel(img, x, y), 0xFF000000u | (v << 16) | (v << 8) | v) << name;
            }
        }
    }
    DecodedImage pal = ImageCodec::decode(fixture("palette_trns.png"));
    ASSERT_TRUE(pal.ok()) << pal.error;
    const std::uint32_t colours[] = {0x00FF0000u, 0x8000FF00u, 0xFF0000FFu, 0x40FFFFFFu};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(pixel(pal, x, y), colours[(x + y) % 4]) << x << "," << y;
        }
    }
}

TEST(ImageCodec, DecodesBaselineAndProgressiveJpegAsOpaque) {
    const std::uint32_t quads[] = {0xC81E1Eu, 0x1EC81Eu, 0x1E1EC8u, 0xDCDCDCu};
    for (const char* name : kJpegs) {
        DecodedImage img = ImageCodec::decode(fixture(name));
        ASSERT_TRUE(img.ok()) << name << ": " << img.error;
        EXPECT_FALSE(img.hasAlpha);
        ASSERT_EQ(img.width, 16);
        ASSERT_EQ(img.height, 16);
        for (int q = 0; q < 4; ++q) {
            std::uint32_t got = pixel(img, (q % 2) * 8 + 4, (q / 2) * 8 + 4);
            EXPECT_EQ(got >> 24, 0xFFu);
            for (int shift : {16, 8, 0}) {
                int want = static_cast<int>((quads[q] >> shift) & 0xFF);
                int have = static_cast<int>((got >> shift) & 0xFF);
                EXPECT_NEAR(have, want, 4) << name << " quadrant " << q;
            }
        }
    }
}

TEST(ImageCodec, BitmapFromBytesTakesThePictureSize) {
    auto bmp = qdr::make<BitmapData>(0, 0);
    auto before = bmp->get_version();
    std::string error;
    ASSERT_TRUE(bmp->loadFromBytes(fixture("interlaced.png"), &error)) << error;
    EXPECT_EQ(bmp->get_width(), 9);
    EXPECT_EQ(bmp->get_height(), 7);
    EXPECT_TRUE(bmp->get_transparent());
    EXPECT_GT(bmp->get_version(), before);
    EXPECT_EQ(static_cast<std::uint32_t>(bmp->getPixel32(8, 6)), rgbaAt(8, 6));

    auto jpeg = BitmapData::fromBytes(fixture("progressive.jpg"));
    ASSERT_TRUE(jpeg);
    EXPECT_FALSE(jpeg->get_transparent());

    // A failed load leaves the bitmap as it was.
    Bytes junk = {1, 2, 3};
    EXPECT_FALSE(bmp->loadFromBytes(junk, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(bmp->get_width(), 9);
    EXPECT_FALSE(BitmapData::fromBytes(junk));
}

TEST(ImageCodec, EncodedPngDecodesToTheSamePixels) {
    auto bmp = BitmapData::fromBytes(fixture("rgba8.png"));
    ASSERT_TRUE(bmp);
    Bytes png = ImageCodec::encodePNG(*bmp);
    DecodedImage back = ImageCodec::decode(png);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.argb, bmp->pixels());
    bmp->dispose();
    EXPECT_TRUE(ImageCodec::encodePNG(*bmp).empty());
}

TEST(ImageCodecErrors, EmptyUnknownAndEveryTruncationFailWithAMessage) {
    EXPECT_FALSE(ImageCodec::decode(Bytes{}).ok());
    EXPECT_FALSE(ImageCodec::decode(Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}).ok());
    Bytes bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(ImageCodec::decode(bmp).ok()); // formats other than PNG and JPEG are refused
    std::vector<const char*> names(std::begin(kPngs), std::end(kPngs));
    names.insert(names.end(), std::begin(kJpegs), std::end(kJpegs));
    for (const char* name : names) {
        Bytes whole = fixture(name);
        for (std::size_t n = 0; n < whole.size(); ++n) {
            Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
            DecodedImage img = ImageCodec::decode(cut);
            EXPECT_FALSE(img.ok()) << name << " cut at " << n;
            EXPECT_FALSE(img.error.empty());
            EXPECT_TRUE(img.argb.empty());
        }
    }
}

TEST(ImageCodecErrors, CorruptChecksumAndHugeDimensionsAreRefusedBeforeDecoding) {
    Bytes png = fixture("rgba8.png");
    Bytes flipped = png;
    flipped[40] ^= 0x55; // inside IDAT
    DecodedImage bad = ImageCodec::decode(flipped);
    EXPECT_FALSE(bad.ok());
    EXPECT_NE(bad.error.find("checksum"), std::string::npos) << bad.error;

    // IHDR claiming 100000 x 100000 with a valid checksum.
    Bytes huge = png;
    put32(huge, 16, 100000);
    put32(huge, 20, 100000);
    fixPngChecksums(huge);
    DecodedImage h = ImageCodec::decode(huge);
    EXPECT_FALSE(h.ok());
    EXPECT_NE(h.error.find("limit"), std::string::npos) << h.error;

    // Within the side limit but over a caller's pixel limit.
    ImageCodec::Limits small;
    small.maxPixels = 62;
    EXPECT_FALSE(ImageCodec::decode(png, small).ok());
    small.maxPixels = 63;
    EXPECT_TRUE(ImageCodec::decode(png, small).ok());

    // JPEG start-of-frame claiming 65535 x 65535.
    Bytes jpeg = fixture("baseline.jpg");
    bool patched = false;
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = jpeg[i + 6] = jpeg[i + 7] = jpeg[i + 8] = 0xFF;
            patched = true;
            break;
        }
    }
    ASSERT_TRUE(patched);
    DecodedImage j = ImageCodec::decode(jpeg);
    EXPECT_FALSE(j.ok());
    EXPECT_NE(j.error.find("limit"), std::string::npos) << j.error;
}

TEST(ImageCodecErrors, BombsAndBadHuffmanTablesAreRefusedBeforeTheDecoderRuns) {
    // A 57-byte PNG declaring 8192 x 8192 (256 MiB of pixels) and no data.
    Bytes bomb = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const std::uint8_t ihdr[] = {0, 0, 0, 13,   'I', 'H', 'D', 'R', 0, 0, 0x20,
                                 0, 0, 0, 0x20, 0,   8,   6,   0,   0, 0};
    bomb.insert(bomb.end(), std::begin(ihdr), std::end(ihdr));
    bomb.insert(bomb.end(), 4, 0);
    const std::uint8_t iend[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0, 0, 0, 0};
    bomb.insert(bomb.end(), std::begin(iend), std::end(iend));
    fixPngChecksums(bomb);
    DecodedImage png = ImageCodec::decode(bomb);
    EXPECT_FALSE(png.ok());
    EXPECT_NE(png.error.find("limit"), std::string::npos) << png.error;

    // A JPEG frame declaring 16384 x 4096.
    Bytes jpeg = fixture("baseline.jpg");
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = 0x10; // height 4096
            jpeg[i + 6] = 0x00;
            jpeg[i + 7] = 0x40; // width 16384
            jpeg[i + 8] = 0x00;
            break;
        }
    }
    DecodedImage wide = ImageCodec::decode(jpeg);
    EXPECT_FALSE(wide.ok());
    EXPECT_NE(wide.error.find("limit"), std::string::npos) << wide.error;

    // A Huffman table segment declaring 264 codes (the decoder's table holds 256), and one whose counts
    // do not fit their code lengths.
    for (bool oversubscribed : {false, true}) {
        Bytes dht = {0xFF, 0xC4, 0, 0, 0x00};
        std::size_t values = 0;
        for (int bits = 1; bits <= 16; ++bits) {
            const std::uint8_t count = oversubscribed ? (bits == 1 ? 3 : 0) : (bits > 8 ? 33 : 0);
            dht.push_back(count);
            values += count;
        }
        dht.insert(dht.end(), values, 0);
        dht[2] = static_cast<std::uint8_t>((dht.size() - 2) >> 8);
        dht[3] = static_cast<std::uint8_t>(dht.size() - 2);
        Bytes bad = fixture("baseline.jpg");
        bad.insert(bad.begin() + 2, dht.begin(), dht.end());
        DecodedImage h = ImageCodec::decode(bad);
        EXPECT_FALSE(h.ok());
        EXPECT_NE(h.error.find("Huffman table"), std::string::npos) << h.error;
    }
}

// Seeded random damage to every fixture; PNG checksums are rewritten half the time so the damage reaches
// the decoder itself. Whatever comes out must be a clean error or a consistent picture.
TEST(ImageCodecErrors, FuzzedBytesNeverCrash) {
    std::mt19937 rng(20261215);
    ImageCodec::Limits limits;
    limits.maxPixels = 1 << 16; // keeps mutated headers from asking for big (but legal) pictures
    std::vector<std::pair<Bytes, bool>> seeds;
    for (const char* name : kPngs) {
        seeds.emplace_back(fixture(name), true);
    }
    for (const char* name : kJpegs) {
        seeds.emplace_back(fixture(name), false);
    }
    int decoded = 0;
    int refused = 0;
    for (int round = 0; round < 50000; ++round) {
        for (const auto& [seed, isPng] : seeds) {
            Bytes b = seed;
            int edits = 1 + static_cast<int>(rng() % 6);
            for (int e = 0; e < edits && !b.empty(); ++e) {
                std::size_t at = rng() % b.size();
                switch (rng() % 6) {
                case 0:
                    b[at] = static_cast<std::uint8_t>(rng());
                    break;
                case 1:
                    b[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                    break;
                case 2:
                    b.resize(at);
                    break;
                case 3:
                    b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng()));
                    break;
                case 4:
                    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
                    break;
                default: // an interesting value
                    b[at] = (rng() % 2) ? 0xFF : 0x00;
                    break;
                }
            }
            if (isPng && (rng() % 2)) {
                fixPngChecksums(b);
            }
            DecodedImage img = ImageCodec::decode(b, limits);
            if (img.ok()) {
                ++decoded;
                // Damaged scans may leave parts of the picture unwritten: still the same pixels each time.
                if (round % 8 == 0) {
                    ASSERT_EQ(ImageCodec::decode(b, limits).argb, img.argb);
                }
                ASSERT_GT(img.width, 0);
                ASSERT_GT(img.height, 0);
                ASSERT_LE(std::int64_t{img.width} * img.height, limits.maxPixels);
                ASSERT_EQ(img.argb.size(),
                          static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height));
            } else {
                ++refused;
                ASSERT_FALSE(img.error.empty());
                ASSERT_TRUE(img.argb.empty());
            }
        }
    }
    EXPECT_GT(decoded, 0);
    EXPECT_GT(refused, 0);
}
