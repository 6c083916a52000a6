#include "platform/display/ImageCodec.h"
#include "platform/display/BitmapData.h"
#include "tests/support/DecodeErrorText.h"
#include "tests/support/FailingDecoderAllocations.h"
#include "tools/fuzz/ByteMutator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

using platform::BitmapData;
using platform::DecodedImage;
using platform::DecodeError;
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

// Where a JPEG's entropy-coded data ends: a marker that is neither a stuffed 0xFF nor a restart.
bool endsScanData(const Bytes& b, std::size_t at) {
    return at + 1 >= b.size() ||
           (b[at] == 0xFF && b[at + 1] != 0x00 && (b[at + 1] < 0xD0 || b[at + 1] > 0xD7));
}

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
    std::optional<DecodeError> error;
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
    EXPECT_TRUE(error);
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
            EXPECT_TRUE(img.error);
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
    EXPECT_NE(text(bad.error).find("checksum"), std::string::npos) << bad.error;

    // IHDR claiming 100000 x 100000 with a valid checksum.
    Bytes huge = png;
    put32(huge, 16, 100000);
    put32(huge, 20, 100000);
    fixPngChecksums(huge);
    DecodedImage h = ImageCodec::decode(huge);
    EXPECT_FALSE(h.ok());
    EXPECT_NE(text(h.error).find("limit"), std::string::npos) << h.error;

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
    EXPECT_NE(text(j.error).find("limit"), std::string::npos) << j.error;
}

// Each allocation of a decode failing in turn, from the first to the last one it makes: every such decode
// says that memory ran out, never that the bytes are bad, and a bitmap made then passes that on; with the
// allocations let through the same bytes decode, and a decode of bad bytes after a failed one names the
// bytes.
TEST(ImageCodecErrors, AFailedAllocationIsNamedAsMemory) {
    for (const char* name :
         {"rgba8.png", "interlaced.png", "palette_trns.png", "baseline.jpg", "progressive.jpg"}) {
        SCOPED_TRACE(name);
        const Bytes bytes = fixture(name);
        const std::string want =
            std::string("cannot decode ") + (bytes[0] == 0x89 ? "PNG" : "JPEG") + ": out of memory";
        long succeeding = 0;
        for (;; ++succeeding) {
            const FailingDecoderAllocations failing(succeeding);
            const DecodedImage img = ImageCodec::decode(bytes);
            if (img.ok()) {
                break;
            }
            EXPECT_TRUE(img.outOfMemory) << "allocation " << succeeding;
            EXPECT_EQ(text(img.error), want) << "allocation " << succeeding;
            EXPECT_TRUE(img.argb.empty());
            ASSERT_LT(succeeding, 10000) << "decodes never succeed";
        }
        EXPECT_GT(succeeding, 0) << "the decode allocated nothing";
        {
            const FailingDecoderAllocations failing(succeeding - 1);
            std::optional<DecodeError> error;
            EXPECT_FALSE(BitmapData::fromBytes(bytes, &error));
            EXPECT_EQ(text(error), want);
        }
        EXPECT_TRUE(ImageCodec::decode(bytes).ok());
    }
    // A zlib stream whose header is broken, with the chunk's checksum made to match: the decoder's own
    // refusal.
    Bytes damaged = fixture("rgba8.png");
    const auto idat = std::search(damaged.begin(), damaged.end(), std::begin("IDAT"), std::end("IDAT") - 1);
    ASSERT_NE(idat, damaged.end());
    idat[4] ^= 0xFF;
    fixPngChecksums(damaged);
    {
        const FailingDecoderAllocations failing(0);
        EXPECT_TRUE(ImageCodec::decode(damaged).outOfMemory);
    }
    const DecodedImage bad = ImageCodec::decode(damaged);
    EXPECT_FALSE(bad.outOfMemory);
    EXPECT_NE(text(bad.error).find("bad image data"), std::string::npos) << bad.error;
}

// The size read from the header alone is the decoded picture's, also for a file damaged after its
// header; an unreadable or oversized header gives 0.
TEST(ImageCodec, DecodedBytesComeFromTheHeaderAlone) {
    for (const char* name : {"rgba8.png", "rgba16.png", "grey8.png", "interlaced.png", "palette_trns.png",
                             "baseline.jpg", "progressive.jpg"}) {
        SCOPED_TRACE(name);
        const Bytes bytes = fixture(name);
        const DecodedImage img = ImageCodec::decode(bytes);
        ASSERT_TRUE(img.ok());
        EXPECT_EQ(ImageCodec::decodedBytes(bytes), img.argb.size() * 4);
    }
    Bytes png = fixture("rgba8.png");
    Bytes huge = png;
    put32(huge, 16, 100000);
    put32(huge, 20, 100000);
    fixPngChecksums(huge);
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t want;
    };
    const Case cases[] = {
        {"png cut after its header", Bytes(png.begin(), png.begin() + 33), 9 * 7 * 4},
        {"png cut inside its header", Bytes(png.begin(), png.begin() + 20), 0},
        {"over the limits", huge, 0},
        {"no picture", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}, 0},
        {"empty", Bytes{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageCodec::decodedBytes(c.bytes), c.want);
    }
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
    EXPECT_NE(text(png.error).find("limit"), std::string::npos) << png.error;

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
    EXPECT_NE(text(wide.error).find("limit"), std::string::npos) << wide.error;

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
        EXPECT_NE(text(h.error).find("Huffman table"), std::string::npos) << h.error;
    }
}

// Seeded random damage to every fixture; PNG checksums are rewritten half the time so the damage reaches
// the decoder itself. Whatever comes out must be a clean error or a consistent picture.
TEST(ImageCodecErrors, FuzzedBytesNeverCrash) {
    ByteMutator damage(20261215);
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
            Bytes b = damage.mutated(seed);
            if (isPng && damage.pick(2)) {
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
                ASSERT_TRUE(img.error);
                ASSERT_TRUE(img.argb.empty());
            }
        }
    }
    EXPECT_GT(decoded, 0);
    EXPECT_GT(refused, 0);
}

namespace {

// A baseline JPEG of `width` x 8 grey pixels whose scan is `scan`, with a DC table coding 0 as "0" and 15
// as a 13-bit code, and an AC table whose only code is end-of-block in 15 bits.
Bytes craftedJpeg(int width, const Bytes& scan, int restartInterval = 0) {
    Bytes b = {0xFF, 0xD8};
    Bytes dqt = {0xFF, 0xDB, 0, 67, 0};
    dqt.insert(dqt.end(), 64, 1);
    b.insert(b.end(), dqt.begin(), dqt.end());
    const std::uint8_t sof[] = {0xFF, 0xC0, 0,    11, 8, 0, 8, 0, static_cast<std::uint8_t>(width),
                                1,    1,    0x11, 0};
    b.insert(b.end(), std::begin(sof), std::end(sof));
    Bytes dc = {0xFF, 0xC4, 0, 21, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 15};
    b.insert(b.end(), dc.begin(), dc.end());
    Bytes ac = {0xFF, 0xC4, 0, 20, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    b.insert(b.end(), ac.begin(), ac.end());
    if (restartInterval > 0) {
        const std::uint8_t dri[] = {0xFF, 0xDD, 0, 4, 0, static_cast<std::uint8_t>(restartInterval)};
        b.insert(b.end(), std::begin(dri), std::end(dri));
    }
    const std::uint8_t sos[] = {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 63, 0};
    b.insert(b.end(), std::begin(sos), std::end(sos));
    b.insert(b.end(), scan.begin(), scan.end());
    b.push_back(0xFF);
    b.push_back(0xD9);
    return b;
}

} // namespace

// The decoder's bit reader goes negative when a scan's data ends inside a value's extra bits (here the
// second block's DC wants 15 more bits after its 13-bit code), and then shifts by 36. Such scans are
// refused; the same picture with its data complete decodes.
TEST(ImageCodecErrors, ScanDataEndingInsideAValueIsRefused) {
    // Block 1: DC "0", EOB in 15 zero bits. Block 2: DC code 1000000000000, then the data ends.
    DecodedImage cut = ImageCodec::decode(craftedJpeg(16, {0x00, 0x00, 0x80, 0x00}));
    EXPECT_FALSE(cut.ok());
    EXPECT_NE(text(cut.error).find("scan"), std::string::npos) << cut.error;
    // With its 15 bits of DC difference (all ones: +32767, clamped to white; the 0xFF byte stuffed) and an
    // EOB it is whole.
    DecodedImage whole =
        ImageCodec::decode(craftedJpeg(16, {0x00, 0x00, 0x80, 0x07, 0xFF, 0x00, 0xF0, 0x00, 0x00}));
    ASSERT_TRUE(whole.ok()) << whole.error;
    EXPECT_EQ(whole.width, 16);
    EXPECT_EQ(pixel(whole, 12, 4), 0xFFFFFFFFu);

    // Restart intervals of one block: each interval's data is read on its own, behind its marker. An
    // interval that ends without a restart marker ends the scan (the decoder keeps what it has).
    struct Case {
        const char* what;
        Bytes scan;
        int interval;
        bool ok;
    };
    const Case cases[] = {
        {"two whole intervals", {0x00, 0x00, 0xFF, 0xD0, 0x00, 0x00}, 1, true},
        {"second interval cut inside its DC code", {0x00, 0x00, 0xFF, 0xD0, 0x80}, 1, false},
        {"no restart marker after the first", {0x00, 0x00}, 1, true},
        {"second block missing without intervals", {0x00, 0x00}, 0, false},
        {"bad DC code", {0x00, 0x00, 0xFF, 0xD0, 0xFF, 0x00, 0xFF, 0x00}, 1, false},
    };
    for (const Case& c : cases) {
        DecodedImage img = ImageCodec::decode(craftedJpeg(16, c.scan, c.interval));
        EXPECT_EQ(img.ok(), c.ok) << c.what << ": " << img.error;
    }
}

TEST(ImageCodec, ShippedJpegsDecode) {
    const char* dir = std::getenv("QDR_TEST_DATA");
    const std::string root = std::string(dir ? dir : "tests/data") + "/../../assets/images/";
    for (const char* name : {"bg.jpg", "Zumbri_Vel_Credits_demo.jpg"}) {
        std::ifstream in(root + name, std::ios::binary);
        ASSERT_TRUE(in.good()) << root << name;
        DecodedImage img = ImageCodec::decode(Bytes(std::istreambuf_iterator<char>(in), {}));
        EXPECT_TRUE(img.ok()) << name << ": " << img.error;
        EXPECT_GT(img.width, 0);
    }
}

// Seeded damage confined to the entropy-coded data of each JPEG fixture, where the decoder's bit reader
// runs: every result is a clean error or a picture that decodes the same way twice.
TEST(ImageCodecErrors, FuzzedScanDataNeverCrash) {
    ByteMutator damage(7031);
    for (const char* name : kJpegs) {
        const Bytes seed = fixture(name);
        std::vector<std::size_t> scanBytes; // positions inside entropy-coded data
        for (std::size_t i = 2; i + 3 < seed.size(); ++i) {
            if (seed[i] == 0xFF && seed[i + 1] == 0xDA) {
                std::size_t at = i + 2 + ((std::size_t{seed[i + 2]} << 8) | seed[i + 3]);
                for (; !endsScanData(seed, at); ++at) {
                    scanBytes.push_back(at);
                }
                i = at;
            }
        }
        ASSERT_FALSE(scanBytes.empty()) << name;
        int decoded = 0;
        for (int round = 0; round < 20000; ++round) {
            Bytes b = seed;
            const std::size_t edits = 1 + damage.pick(4);
            std::size_t cut = b.size();
            for (std::size_t e = 0; e < edits; ++e) {
                std::size_t at = scanBytes[damage.pick(scanBytes.size())];
                switch (damage.pick(4)) {
                case 0:
                    damage.overwrite(b[at]);
                    break;
                case 1:
                    damage.flipBit(b[at]);
                    break;
                case 2:
                    b[at] = 0x00;
                    break;
                default:
                    cut = std::min(cut, at); // the data ends early: the rest of the file follows at once
                    break;
                }
            }
            if (cut < b.size()) {
                std::size_t resume = cut;
                while (!endsScanData(b, resume)) {
                    ++resume;
                }
                b.erase(b.begin() + static_cast<std::ptrdiff_t>(cut),
                        b.begin() + static_cast<std::ptrdiff_t>(resume));
            }
            DecodedImage img = ImageCodec::decode(b);
            if (img.ok()) {
                ++decoded;
                ASSERT_EQ(ImageCodec::decode(b).argb, img.argb) << name << " round " << round;
            } else {
                ASSERT_TRUE(img.error);
            }
        }
        EXPECT_GT(decoded, 0) << name;
    }
}
