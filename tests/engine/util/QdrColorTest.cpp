/*
 * Checks the packed ARGB colour type and the colour transform helpers against fixed expected
 * values. Many tests build a colour from a literal through C, run one conversion and compare the
 * whole packed value, so a wrong alpha fails as surely as a wrong channel. String parsing is
 * covered twice: first by a table of chosen texts, then by random strings whose expected result
 * comes from a regex and a name lookup done in the test. The values also pin down clamping,
 * rounding direction and what NaN turns into.
 */
#include "engine/util/QdrColor.h"
#include "engine/util/QdrColorTransformUtil.h"

#include "core/QdrNum.h"

#include <gtest/gtest.h>

// The reference matcher below uses <regex>, whose inlined internals trip GCC's uninitialised-use
// analysis at -O1.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>

#include <cmath>
#include <random>
#include <string>

namespace {

// Takes an unsigned value because opaque literals such as 0xFF336699 do not fit in a signed 32-bit
// integer.
QdrColor C(std::uint32_t v) {
    return QdrColor(v);
}

TEST(QdrColor, ChannelsAndConstruction) {
    // Out-of-range channels are clamped, not wrapped: 300 becomes 255 and -5 becomes 0. Alpha is
    // not passed and comes out as 255.
    QdrColor c = QdrColor::fromRGB(300, -5, 128);
    EXPECT_EQ(c.get_alpha(), 255);
    EXPECT_EQ(c.get_red(), 255);
    EXPECT_EQ(c.get_green(), 0);
    EXPECT_EQ(c.get_blue(), 128);
    // get_value is signed, so the bits 0xFFFFFFFF read back as -1.
    EXPECT_EQ(QdrColor::WHITE.get_value(), -1);
    EXPECT_EQ(QdrColor::WHITE.get_alpha(), 255);
    EXPECT_EQ(QdrColor::fromRGBFloat(0.5, 0.5, 0.5), QdrColor::GRAY); // 127.5 rounds up
    // NaN red becomes 0, green 2 is clamped to 1, blue -1 to 0, and alpha 0.5 gives 127.5, which
    // rounds up to 0x80.
    EXPECT_EQ(QdrColor::fromRGBFloat(NAN, 2, -1, 0.5), C(0x8000FF00));
    EXPECT_EQ(QdrColor::fromCMYK(0, 1, 1, 0), QdrColor::RED);

    QdrColor black = QdrColor::BLACK;
    // The setter returns the argument it was given, 256, while the stored channel is clamped to
    // 255.
    EXPECT_EQ(black.set_red(256), 256);
    EXPECT_EQ(black, C(0xFFFF0000));
    QdrColor white = QdrColor::WHITE;
    white.set_alpha(0);
    EXPECT_EQ(white, C(0x00FFFFFF));
    // 0.2 * 255 = 51.
    white.set_blueFloat(0.2);
    EXPECT_EQ(white.get_blue(), 51);
}

TEST(QdrColor, HueSectors) {
    // The hsl flag picks the factory: fromHSL with lightness 0.5 or fromHSB with brightness 1,
    // both of which give the pure hue at full saturation.
    struct Case {
        double hue;
        bool hsl;
        std::uint32_t want;
    };
    // A negative hue is not brought round to its positive equal: -90 / 60 = -1.5 truncates to
    // sector -1 and gives 0, not the colour at 270. Only -360 lands on red again, as 360 does.
    const Case cases[] = {
        {120, false, 0xFF00FF00},  {240, true, 0xFF0000FF},
        {360, false, 0xFFFF0000},  {-30, false, 0xFFFF0000}, // sector 0 by truncation toward zero
        {-90, false, 0},                                     // below sector 0
        {-360, false, 0xFFFF0000}, {NAN, false, 0},
    };
    for (const Case& k : cases) {
        QdrColor got = k.hsl ? QdrColor::fromHSL(k.hue, 1, 0.5) : QdrColor::fromHSB(k.hue, 1, 1);
        EXPECT_EQ(got, C(k.want)) << "hue " << k.hue;
    }
    QdrColor c = QdrColor::RED;
    // For this same hue fromHSB returns 0, but the setter has an existing colour to keep.
    c.setHSB(-90, 1, 1, 1);
    EXPECT_EQ(c, QdrColor::RED) << "an invalid sector leaves the colour alone";
}

TEST(QdrColor, DerivedProperties) {
    // The channels are 51, 102 and 153, or 0.2, 0.4 and 0.6. Brightness is the maximum, 0.6;
    // saturation is (0.6 - 0.2) / 0.6 = 2/3; lightness is (0.6 + 0.2) / 2 = 0.4.
    QdrColor c = C(0xFF336699);
    EXPECT_NEAR(c.get_hue(), 210, 1e-9);
    EXPECT_NEAR(c.get_saturation(), 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(c.get_brightness(), 0.6, 1e-12);
    EXPECT_NEAR(c.get_lightness(), 0.4, 1e-12);
    EXPECT_EQ(QdrColor::BLACK.get_hue(), 0);
    // Black has a maximum channel of 0, so saturation is 0 / 0. Cyan divides by one minus the
    // black part, which is also 0. Callers must expect NaN here, while the hue is a plain 0.
    EXPECT_TRUE(std::isnan(QdrColor::BLACK.get_saturation()));
    EXPECT_TRUE(std::isnan(QdrColor::BLACK.get_cyan()));
    EXPECT_EQ(QdrColor::RED.get_cyan(), 0);
    EXPECT_EQ(QdrColor::RED.get_magenta(), 1);

    QdrColor red = QdrColor::RED;
    // Changing one property keeps the others: red has saturation and brightness 1, so hue 120
    // gives full green.
    red.set_hue(120);
    EXPECT_EQ(red, QdrColor::LIME);
    red = QdrColor::RED;
    // 0.5 * 255 = 127.5 rounds up to 0x80.
    red.set_brightness(0.5);
    EXPECT_EQ(red, C(0xFF800000));
    red = QdrColor::RED;
    red.set_black(1);
    EXPECT_EQ(red, QdrColor::BLACK);
}

TEST(QdrColor, Blending) {
    // The default factor is one half. Interpolation truncates 127.5 to 0x7F, whereas fromRGBFloat
    // rounds it up to 0x80, so the two give different greys.
    EXPECT_EQ(QdrColor::interpolate(QdrColor::BLACK, QdrColor::WHITE), C(0xFF7F7F7F));
    // A NaN factor turns the alpha to 0 as well, even though both ends are opaque.
    EXPECT_EQ(QdrColor::interpolate(QdrColor::BLACK, QdrColor::WHITE, NAN), C(0));
    // Alpha is added too: 0x80 + 0x80 = 0x100, clamped to 0xFF.
    EXPECT_EQ(QdrColor::add(C(0x80FF0000), C(0x80FF0000)), QdrColor::RED);
    // The colour channels stop at 0 and alpha stays 255; subtracting the alphas would have given a
    // transparent result.
    EXPECT_EQ(QdrColor::subtract(QdrColor::BLACK, QdrColor::WHITE), QdrColor::BLACK);
    // The zero alpha of the second colour does not carry over into the product.
    EXPECT_EQ(QdrColor::multiply(QdrColor::WHITE, C(0x00336699)), C(0xFF336699));

    // Step i uses the factor i / (steps - 1), so three steps give 0, 0.5 and 1 and both end
    // colours are included.
    auto g = QdrColor::gradient(QdrColor::BLACK, QdrColor::WHITE, 3);
    ASSERT_EQ(g.size(), 3U);
    EXPECT_EQ(g[0], QdrColor::BLACK);
    EXPECT_EQ(g[1], C(0xFF7F7F7F));
    EXPECT_EQ(g[2], QdrColor::WHITE);
    // The easing function maps the factor before blending: the first step's 0 becomes 1, so the
    // gradient starts at white.
    auto eased = QdrColor::gradient(QdrColor::BLACK, QdrColor::WHITE, 2, [](double t) { return 1 - t; });
    EXPECT_EQ(eased[0], QdrColor::WHITE);
    EXPECT_TRUE(QdrColor::gradient(QdrColor::BLACK, QdrColor::WHITE, 0).empty());
    // One step gives the start colour rather than the 0/0 transparent black.
    auto one = QdrColor::gradient(QdrColor::RED, QdrColor::WHITE, 1);
    ASSERT_EQ(one.size(), 1U);
    EXPECT_EQ(one[0], QdrColor::RED);

    // Only the colour channels are inverted; alpha stays 0x80.
    EXPECT_EQ(C(0x80FF0000).getInverted(), C(0x8000FFFF));
    // The default factor is 0.2: 255 * 0.8 = 204 = 0xCC.
    EXPECT_EQ(QdrColor::WHITE.getDarkened(), C(0xFFCCCCCC));
    EXPECT_EQ(QdrColor::GRAY.getDarkened(0.5), C(0xFF404040));
    EXPECT_EQ(QdrColor::GRAY.getDarkened(7), QdrColor::BLACK);     // factor clamped to 1
    EXPECT_EQ(QdrColor::BLACK.getLightened(0.5), QdrColor::BLACK); // NaN saturation of black
}

TEST(QdrColor, Harmonies) {
    EXPECT_EQ(QdrColor::RED.getComplementHarmony(), QdrColor::CYAN);
    auto an = QdrColor::RED.getAnalogousHarmony();
    EXPECT_EQ(an.original, QdrColor::RED);
    // The range 0..350 holds 351 values, so -30 becomes -30 + 351 = 321 and not 330.
    EXPECT_EQ(an.warmer, QdrColor::fromHSB(321, 1, 1)); // -30 wraps into 0..350
    EXPECT_EQ(an.colder, QdrColor::fromHSB(30, 1, 1));
    // The threshold is applied on both sides of the complement: 180 - 10 and 180 + 10.
    auto split = QdrColor::RED.getSplitComplementHarmony(10);
    EXPECT_EQ(split.warmer, QdrColor::fromHSB(170, 1, 1));
    EXPECT_EQ(split.colder, QdrColor::fromHSB(190, 1, 1));
    auto tri = QdrColor::RED.getTriadicHarmony();
    EXPECT_EQ(tri.color1, QdrColor::RED);
    EXPECT_EQ(tri.color2, QdrColor::LIME);
    // The third hue is counted from the second colour's hue after conversion to an integer, so the
    // expected value is computed the same way instead of being written as 240.
    EXPECT_EQ(tri.color3, QdrColor::fromHSB(qdr::toInt32(QdrColor::LIME.get_hue()) + 120, 1, 1));
}

TEST(QdrColor, TextForms) {
    EXPECT_EQ(C(0x12AABBCC).toHexString(), "0x12AABBCC");
    // The first argument drops the alpha digits, the second the 0x prefix.
    EXPECT_EQ(C(0x12AABBCC).toHexString(false, false), "AABBCC");
    EXPECT_EQ(C(0x12AABBCC).toWebString(), "#AABBCC");
    // Leading zeros are kept, so the text has a fixed width of eight digits.
    EXPECT_EQ(C(0x0000000F).toHexString(true, false), "0000000F");
    EXPECT_EQ(QdrColor::WHITE.getColorInfo(), "0xFFFFFFFF\nAlpha: 255 Red: 255 Green: 255 Blue: 255\nHue: 0 "
                                              "Saturation: 0 Brightness: 1 Lightness: 1");
    // 2/3 is rounded to two decimals, and 0.6 is printed without a trailing zero.
    EXPECT_EQ(C(0xFF336699).getColorInfo(), "0xFF336699\nAlpha: 255 Red: 51 Green: 102 Blue: 153\nHue: 210 "
                                            "Saturation: 0.67 Brightness: 0.6 Lightness: 0.4");
}

TEST(QdrColor, FromString) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> want;
    };
    // Six digits mean an opaque colour and eight carry their own alpha; three, seven or ten digits
    // are refused. Outer whitespace is trimmed and names ignore case, but a space after the # is
    // an error.
    const Case cases[] = {
        {"#FF0000", 0xFFFF0000},    {"0xff0000", 0xFFFF0000},
        {" red \t", 0xFFFF0000},    {"0x80FF0000", 0x80FF0000},
        {"0XFFFFFFFF", 0xFFFFFFFF}, {"transparent", 0},
        {"Pink", 0xFFFFC0CB},       {"#FFF", std::nullopt},
        {"#FF00000", std::nullopt}, {"0x1234567890", std::nullopt},
        {"", std::nullopt},         {"#GG0000", std::nullopt},
        {"x", std::nullopt},        {"0x", std::nullopt},
        {"# FF0000", std::nullopt},
    };
    for (const Case& k : cases) {
        auto got = QdrColor::fromString(k.text);
        // This must stop the test on a mismatch, because the comparison below dereferences k.want
        // on the strength of it.
        ASSERT_EQ(got.has_value(), k.want.has_value()) << k.text;
        if (got) {
            EXPECT_EQ(*got, C(*k.want)) << k.text;
        }
    }
}

// The hand-written matcher against the pattern itself, on random text built from the characters that
// matter (and some that do not), plus raw bytes.
TEST(QdrColor, FromStringFuzzAgreesWithThePattern) {
    // The fixed seed makes a failing string come up again on the next run.
    std::mt19937 rng(1234);
    const std::string alphabet = "0123456789abcdefABCDEFxX# \t\nGgredREDpinkPINK\x01\xff";
    for (int n = 0; n < 4000; ++n) {
        std::string s;
        int len = static_cast<int>(rng() % 13);
        // One string in four is made of raw bytes, which may include NUL and values above 0x7F.
        bool raw = n % 4 == 0;
        for (int i = 0; i < len; ++i) {
            s += raw ? static_cast<char>(rng() & 0xFF) : alphabet[rng() % alphabet.size()];
        }
        // Random text rarely starts with a valid prefix, so a third of the strings get one and
        // reach the digit checks.
        if (n % 3 == 0) {
            s.insert(0, rng() % 2 ? "#" : "0x");
        }
        // Reference: trim, regex, names.
        std::size_t b = s.find_first_not_of(" \t\n\v\f\r");
        std::size_t e = s.find_last_not_of(" \t\n\v\f\r");
        // An all-blank string leaves b at npos, and substr would throw for that start, so it is
        // turned into an empty text first.
        std::string t = b == std::string::npos ? "" : s.substr(b, e - b + 1);
        std::optional<QdrColor> want;
        static const std::regex pattern(QdrColor::COLOR_REGEX, std::regex::ECMAScript | std::regex::icase);
        std::smatch m;
        if (std::regex_match(t, m, pattern)) {
            // Group 2 of the pattern must be the digits without the prefix; a regrouped
            // COLOR_REGEX would break this reference.
            std::string digits = m[2].str();
            auto v = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
            want = QdrColor(digits.size() == 6 ? v | 0xFF000000U : v);
        } else {
            std::string up = t;
            // Only ASCII letters are raised, so the result does not depend on the locale and raw
            // bytes pass unchanged. The lookup keys are upper case.
            for (char& c : up) {
                c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
            }
            auto it = QdrColor::colorLookup().find(up);
            if (it != QdrColor::colorLookup().end()) {
                want = it->second;
            }
        }
        auto got = QdrColor::fromString(s);
        ASSERT_EQ(got.has_value(), want.has_value()) << '"' << s << '"';
        if (got) {
            ASSERT_EQ(*got, *want) << s;
        }
    }
}

TEST(QdrColor, WheelAndLookup) {
    // The argument is the alpha, 128 = 0x80, and the index is the hue in degrees, so entry 120 is
    // green.
    auto wheel = QdrColor::getHSBColorWheel(128);
    ASSERT_EQ(wheel.size(), 360U);
    EXPECT_EQ(wheel[0], C(0x80FF0000));
    EXPECT_EQ(wheel[120], C(0x8000FF00));
    EXPECT_EQ(QdrColor::colorLookup().size(), 15U);
    EXPECT_EQ(QdrColor::colorLookup().at("BROWN"), C(0xFF8B4513));
}

TEST(QdrColorTransformUtil, SetAndTest) {
    // A new transform is the identity: multipliers 1 and offsets 0.
    platform::ColorTransform t;
    EXPECT_FALSE(QdrColorTransformUtil::hasRGBMultipliers(t));
    EXPECT_FALSE(QdrColorTransformUtil::hasRGBAOffsets(t));
    // The helper returns the transform it was given, not a copy. Only alpha differs from 1 here,
    // so the RGB test stays false and the RGBA test turns true.
    EXPECT_EQ(&QdrColorTransformUtil::setMultipliers(t, 1, 1, 1, 0.5), &t);
    EXPECT_FALSE(QdrColorTransformUtil::hasRGBMultipliers(t));
    EXPECT_TRUE(QdrColorTransformUtil::hasRGBAMultipliers(t));
    QdrColorTransformUtil::setOffsets(t, 0, 0, 0, 10);
    EXPECT_FALSE(QdrColorTransformUtil::hasRGBOffsets(t));
    EXPECT_TRUE(QdrColorTransformUtil::hasRGBAOffsets(t));
    EXPECT_EQ(t.alphaOffset, 10);
    // NaN is unequal to both 1 and 0, so it counts as a multiplier or an offset being present.
    t.greenMultiplier = NAN;
    t.blueOffset = NAN;
    EXPECT_TRUE(QdrColorTransformUtil::hasRGBMultipliers(t));
    EXPECT_TRUE(QdrColorTransformUtil::hasRGBOffsets(t));
}

} // namespace
