/*
 * Feeds good and damaged pictures, sounds and fonts to their decoders and loaders and checks that
 * they fail in one common way. `decoders` builds a table with a good input, two calls and a list
 * of damaged inputs for each kind, mostly by cutting or patching the good bytes. The single test
 * walks that table: it decodes an input directly, then loads it with and without a place for the
 * error, and compares the errors and the warnings.
 */
#include "platform/core/DecodeError.h"
#include "platform/core/Trace.h"
#include "platform/display/BitmapData.h"
#include "platform/display/ImageCodec.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundDecoder.h"
#include "platform/text/Font.h"
#include "tests/support/DecodeErrorText.h"
#include "tests/support/TraceCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace platform;
using Bytes = std::vector<std::uint8_t>;

static_assert(std::is_base_of_v<Error, DecodeError>, "a decode failure is a platform error");

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing fixture " << path;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The default path is relative, so without the variable the test must be run from the directory
// that holds `tests`.
Bytes testData(const std::string& name) {
    const char* dir = std::getenv("QDR_TEST_DATA");
    return readFile(std::string(dir ? dir : "tests/data") + "/" + name);
}

Bytes ascii(const char* s) {
    return Bytes(s, s + std::strlen(s));
}

Bytes head(const Bytes& b, std::size_t n) {
    return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(n, b.size())));
}

Bytes with(Bytes b, std::size_t at, std::uint8_t value) {
    // `at` throws on an offset past the end, so a fixture that got shorter stops the test rather
    // than being written outside its bytes. Working on a copy keeps the caller's bytes whole for
    // the next case.
    b.at(at) = value;
    return b;
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Corrupt {
    const char* what;
    Bytes bytes;
    const char* format;
    const char* reason; // a part of the expected reason
};

struct Decoder {
    // Also the prefix the loader puts before its warnings.
    const char* who;
    Bytes good;
    // The decoder itself, and the loader that hands out the object (true when it loaded).
    std::function<std::optional<DecodeError>(const Bytes&)> decode;
    // With null as the second argument the loader has nowhere to put the error and warns instead.
    std::function<bool(const Bytes&, std::optional<DecodeError>*)> load;
    std::vector<Corrupt> cases;
};

std::vector<Decoder> decoders() {
    // One case flips bits in the byte 20 from the end. The end chunk takes the last 12 bytes and
    // the checksum of the chunk before it 4 more, so that byte lies in the chunk's data and no
    // longer agrees with the checksum.
    const Bytes png = testData("images/interlaced.png");
    const Bytes jpeg = testData("images/baseline.jpg");
    // Two cases patch this file by offset. In the usual header the channel count is at byte 22 and
    // the bits per sample at byte 34, so a new fixture must keep its fmt chunk first.
    const Bytes wav = testData("embed/assets/test/click.wav");
    const Bytes ogg = testData("sounds/tone440_mono_22050.ogg");
    // Read from the system's font directory, so the test needs this font installed.
    const Bytes ttf = readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // A PNG signature followed straight by an end chunk (with its right checksum).
    const Bytes pngNoHeader = concat(head(png, 8), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    // A bitmap font FreeType reads: no outlines to scale.
    const Bytes bdf = ascii("STARTFONT 2.1\nFONT -x-test-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
                            "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\n"
                            "FONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\n"
                            "SWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\nFF\n81\n81\n81\n81\n81\n81\nFF\n"
                            "ENDCHAR\nENDFONT\n");

    return {
        {"BitmapData",
         png,
         [](const Bytes& b) { return ImageCodec::decode(b).error; },
         [](const Bytes& b, std::optional<DecodeError>* e) {
             return static_cast<bool>(BitmapData::fromBytes(b, e));
         },
         {
             {"empty", {}, "image", "neither a PNG nor a JPEG"},
             {"text", ascii("hello, world"), "image", "neither a PNG nor a JPEG"},
             {"PNG signature only", head(png, 8), "PNG", "truncated"},
             {"PNG cut in half", head(png, png.size() / 2), "PNG", "truncated"},
             {"PNG pixel data flipped", with(png, png.size() - 20, png[png.size() - 20] ^ 0x55), "PNG",
              "checksum"},
             {"PNG without a header chunk", pngNoHeader, "PNG", "no IHDR"},
             {"JPEG start marker only", {0xFF, 0xD8, 0xFF}, "JPEG", "truncated"},
             {"JPEG cut in half", head(jpeg, jpeg.size() / 2), "JPEG", "truncated"},
             {"JPEG without its end marker", head(jpeg, jpeg.size() - 2), "JPEG", "end-of-image"},
         }},
        {"Sound",
         wav,
         [](const Bytes& b) {
             // The error comes back through `e`; the decoded sound is not needed.
             std::optional<DecodeError> e;
             SoundDecoder::decode(b, e);
             return e;
         },
         [](const Bytes& b, std::optional<DecodeError>* e) {
             return static_cast<bool>(Sound::fromBytes(b, e));
         },
         {
             {"empty", {}, "sound", "neither RIFF WAV nor Ogg Vorbis"},
             {"text", ascii("hello, world"), "sound", "neither RIFF WAV nor Ogg Vorbis"},
             {"RIFF of another kind", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, "WAV",
              "not a RIFF WAVE"},
             {"WAV header only", head(wav, 12), "WAV", "no fmt chunk"},
             {"WAV data cut", head(wav, wav.size() - 3), "WAV", "runs past the end"},
             {"WAV of 8-bit samples", with(wav, 34, 8), "WAV", "8 bits"},
             {"WAV of three channels", with(wav, 22, 3), "WAV", "channel count 3"},
             {"Ogg capture pattern only", ascii("OggS"), "Ogg Vorbis", "truncated"},
             {"Ogg cut in half", head(ogg, ogg.size() / 2), "Ogg Vorbis", "truncated"},
             {"Ogg identification header damaged", with(ogg, 30, 'X'), "Ogg Vorbis", ""},
         }},
        {"Font",
         ttf,
         [](const Bytes& b) {
             // The loader serves as the decoder too, so for fonts `decode` and `load` make the
             // same call. The address is passed so that nothing is warned here.
             std::optional<DecodeError> e;
             Font::fromBytes(b, &e);
             return e;
         },
         [](const Bytes& b, std::optional<DecodeError>* e) {
             return static_cast<bool>(Font::fromBytes(b, e));
         },
         {
             {"empty", {}, "font", "no bytes"},
             {"junk", Bytes(5000, 0xAB), "font", "not a font file"},
             {"table directory only", head(ttf, 100), "font", ""},
             {"bitmap font", bdf, "font", "not a scalable outline font"},
         }},
    };
}

// Picture, sound and font decoders fail alike: one error kind, "cannot decode <format>: <reason>", handed
// to a caller that asks for it, else warned once as "<loader>: <message>".
TEST(DecodeError, EveryDecoderFailsWithOneKindAndOneMessageShape) {
    for (const Decoder& d : decoders()) {
        SCOPED_TRACE(d.who);
        {
            TraceCapture trace;
            EXPECT_FALSE(d.decode(d.good)) << "the uncorrupted input decodes";
            EXPECT_TRUE(trace.messages.empty());
        }
        for (const Corrupt& c : d.cases) {
            SCOPED_TRACE(c.what);
            const std::optional<DecodeError> e = d.decode(c.bytes);
            ASSERT_TRUE(e);
            EXPECT_EQ(e->format(), c.format);
            EXPECT_FALSE(e->reason().empty());
            EXPECT_NE(e->reason().find(c.reason), std::string::npos) << e->reason();
            EXPECT_EQ(std::string(e->what()), "cannot decode " + e->format() + ": " + e->reason());

            // One capture spans both loads. It must still be empty after the first, so the single
            // message counted below comes from the second, which has no place for its error.
            TraceCapture trace;
            std::optional<DecodeError> asked;
            EXPECT_FALSE(d.load(c.bytes, &asked));
            // The loader must hand on the decoder's error unchanged, not one of its own making.
            EXPECT_EQ(text(asked), text(e));
            EXPECT_TRUE(trace.messages.empty()) << "an error handed back is not also warned";

            EXPECT_FALSE(d.load(c.bytes, nullptr));
            ASSERT_EQ(trace.messages.size(), 1u);
            // For a cut sound this reads "Sound: cannot decode WAV: " and then the reason.
            EXPECT_EQ(trace.messages[0], std::string(d.who) + ": " + e->what());
        }
    }
}

} // namespace
