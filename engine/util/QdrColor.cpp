/*
 * Converts colours between a packed 32-bit ARGB integer and RGB, CMYK, HSB, HSL and text, and
 * derives blends, harmonies and lighter or darker variants. The integer is the sole state these
 * methods write, so other components are computed from its channels when asked for, and setting
 * one means reading the rest, converting and packing again. Float input goes through
 * channelFromFloat, which rounds and clamps, while HSB and HSL share fromHueChromaMatch. Because
 * each write rounds to 8 bits a channel, a component read back can differ slightly from the one
 * set.
 */
#include "engine/util/QdrColor.h"

#include "core/QdrNum.h"
#include "engine/math/QdrMath.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kSqrt3 = 1.7320508075688772;

// A channel float (0..1) to 0..255: floor(v * 255 + 0.5), NaN to 0, clamped.
int channelFromFloat(double v) noexcept {
    // A value of 0.5 becomes 127.5, then floor(128.0) = 128.
    return QdrColor::boundChannel(qdr::roundHalfUp(v * 255));
}

// Channels must already lie in 0..255, since a larger or negative one would spill into its
// neighbours' bits. The shifts are done unsigned because an alpha of 128 or more reaches the sign
// bit. Alpha 255, red 255, green 128 and blue 0 give 0xFFFF8000.
std::int32_t pack(int alpha, int red, int green, int blue) noexcept {
    auto u = (static_cast<std::uint32_t>(alpha) << 24) | (static_cast<std::uint32_t>(red) << 16) |
             (static_cast<std::uint32_t>(green) << 8) | static_cast<std::uint32_t>(blue);
    return static_cast<std::int32_t>(u);
}

std::int32_t packFloats(double red, double green, double blue, double alpha) noexcept {
    return pack(channelFromFloat(alpha), channelFromFloat(red), channelFromFloat(green),
                channelFromFloat(blue));
}

// The sector step shared by the HSB and HSL paths; empty when the hue falls outside sectors 0..5.
std::optional<std::int32_t> fromHueChromaMatch(double hue, double chroma, double match,
                                               double alpha) noexcept {
    // p is the hue in sectors of 60 degrees, and x the middle channel, which rises and falls
    // across each pair of sectors. Hue 90 with chroma 1 and match 0 gives p = 1.5, x = 0.5 and
    // sector 1, so red is 0.5 and green 1: channels 128, 255, 0.
    double p = std::fmod(hue, 360.0) / 60.0;
    double x = (1 - std::fabs(std::fmod(p, 2.0) - 1)) * chroma;
    std::int32_t sector = qdr::toInt32(p);
    double r = 0;
    double g = 0;
    double b = 0;
    switch (sector) {
    case 0:
        r = chroma;
        g = x;
        break;
    case 1:
        r = x;
        g = chroma;
        break;
    case 2:
        g = chroma;
        b = x;
        break;
    case 3:
        g = x;
        b = chroma;
        break;
    case 4:
        r = x;
        b = chroma;
        break;
    case 5:
        r = chroma;
        b = x;
        break;
    // fmod keeps the sign, so a hue of -90 gives sector -1 and ends here, while 360 wraps to 0.
    // Callers decide what an empty result means: fromHSB and fromHSL return 0, setHSChromaMatch
    // keeps the old colour.
    default:
        return std::nullopt;
    }
    // Adding match lifts all three channels equally, so the smallest becomes match and the largest
    // match + chroma.
    return packFloats(r + match, g + match, b + match, alpha);
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// Channel-wise a + factor * (b - a), truncated and clamped, alpha included.
QdrColor lerpChannels(QdrColor a, QdrColor b, double factor) noexcept {
    // The factor itself is not limited: 1.5 between 100 and 200 gives 250, and anything beyond
    // 0..255 is clamped. Truncation makes halfway between 0 and 255 come out as 127.
    auto mix = [factor](int x, int y) { return QdrColor::boundChannel(qdr::toInt32(x + factor * (y - x))); };
    return QdrColor(pack(mix(a.get_alpha(), b.get_alpha()), mix(a.get_red(), b.get_red()),
                         mix(a.get_green(), b.get_green()), mix(a.get_blue(), b.get_blue())));
}

} // namespace

// The table is built on the first call, and its keys must stay upper case because fromString
// converts its text to upper case before the search.
const std::map<std::string, QdrColor>& QdrColor::colorLookup() {
    static const std::map<std::string, QdrColor> table = {{"TRANSPARENT", TRANSPARENT},
                                                          {"WHITE", WHITE},
                                                          {"GRAY", GRAY},
                                                          {"BLACK", BLACK},
                                                          {"GREEN", GREEN},
                                                          {"LIME", LIME},
                                                          {"YELLOW", YELLOW},
                                                          {"ORANGE", ORANGE},
                                                          {"RED", RED},
                                                          {"PURPLE", PURPLE},
                                                          {"BLUE", BLUE},
                                                          {"BROWN", BROWN},
                                                          {"PINK", PINK},
                                                          {"MAGENTA", MAGENTA},
                                                          {"CYAN", CYAN}};
    return table;
}

QdrColor QdrColor::fromRGB(int red, int green, int blue, int alpha) noexcept {
    return QdrColor(pack(boundChannel(alpha), boundChannel(red), boundChannel(green), boundChannel(blue)));
}

QdrColor QdrColor::fromRGBFloat(double red, double green, double blue, double alpha) noexcept {
    return QdrColor(packFloats(red, green, blue, alpha));
}

// Black scales down what each ink leaves: cyan 0, magenta 0.5, yellow 1 and black 0.2 give 0.8,
// 0.4 and 0, which is 204, 102, 0.
QdrColor QdrColor::fromCMYK(double cyan, double magenta, double yellow, double black, double alpha) noexcept {
    return fromRGBFloat((1 - cyan) * (1 - black), (1 - magenta) * (1 - black), (1 - yellow) * (1 - black),
                        alpha);
}

QdrColor QdrColor::fromHSB(double hue, double saturation, double brightness, double alpha) noexcept {
    // Chroma is the distance between the largest and the smallest channel, so brightness - chroma
    // is the smallest.
    double chroma = brightness * saturation;
    return QdrColor(fromHueChromaMatch(hue, chroma, brightness - chroma, alpha).value_or(0));
}

QdrColor QdrColor::fromHSL(double hue, double saturation, double lightness, double alpha) noexcept {
    // Chroma peaks at lightness 0.5 and falls to 0 at both ends. Lightness 0.75 with saturation 1
    // gives chroma 0.5 and match 0.5, so the channels run from 0.5 to 1.
    double chroma = (1 - std::fabs(2 * lightness - 1)) * saturation;
    return QdrColor(fromHueChromaMatch(hue, chroma, lightness - chroma / 2, alpha).value_or(0));
}

// Trims white space, then tries hexadecimal digits after 0x or #, then the colour names in any
// letter case. Text that fits neither gives nullopt.
std::optional<QdrColor> QdrColor::fromString(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && qdr::isSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && qdr::isSpace(text[end - 1])) {
        --end;
    }
    std::string_view t = text.substr(begin, end - begin);

    std::string_view digits;
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        digits = t.substr(2);
    } else if (!t.empty() && t[0] == '#') {
        digits = t.substr(1);
    }
    // Only six or eight digits count as a number, and eight fill the 32 bits exactly. "#FFF" or a
    // bad digit is not rejected here but goes on to the name search, as do digits without a
    // prefix.
    if (digits.size() == 6 || digits.size() == 8) {
        std::uint32_t v = 0;
        bool ok = true;
        for (char c : digits) {
            int d = qdr::hexDigit(c);
            if (d < 0) {
                ok = false;
                break;
            }
            v = (v << 4) | static_cast<std::uint32_t>(d);
        }
        if (ok) {
            // Six digits carry no alpha, so the colour is made opaque: "#FF8000" becomes
            // 0xFFFF8000. With eight, the first two are the alpha.
            if (digits.size() == 6) {
                v |= 0xFF000000U;
            }
            return QdrColor(v);
        }
    }

    auto found = colorLookup().find(upper(t));
    if (found != colorLookup().end()) {
        return found->second;
    }
    return std::nullopt;
}

std::vector<QdrColor> QdrColor::getHSBColorWheel(int alpha) {
    std::vector<QdrColor> wheel;
    wheel.reserve(360);
    for (int hue = 0; hue < 360; ++hue) {
        // The index in the list equals the hue in degrees. Dividing by 255.0 rather than 255 keeps
        // the alpha from being cut to 0 or 1.
        wheel.push_back(fromHSB(hue, 1, 1, alpha / 255.0));
    }
    return wheel;
}

QdrColor QdrColor::setRGB(int red, int green, int blue, int alpha) noexcept {
    return *this = fromRGB(red, green, blue, alpha);
}

QdrColor QdrColor::setRGBFloat(double red, double green, double blue, double alpha) noexcept {
    return *this = fromRGBFloat(red, green, blue, alpha);
}

QdrColor QdrColor::setCMYK(double cyan, double magenta, double yellow, double black, double alpha) noexcept {
    return *this = fromCMYK(cyan, magenta, yellow, black, alpha);
}

// This does not go through fromHSB, whose fallback of 0 would wipe the colour when the hue falls
// outside the sectors.
QdrColor QdrColor::setHSB(double hue, double saturation, double brightness, double alpha) noexcept {
    double chroma = brightness * saturation;
    return setHSChromaMatch(hue, chroma, brightness - chroma, alpha);
}

QdrColor QdrColor::setHSL(double hue, double saturation, double lightness, double alpha) noexcept {
    double chroma = (1 - std::fabs(2 * lightness - 1)) * saturation;
    return setHSChromaMatch(hue, chroma, lightness - chroma / 2, alpha);
}

QdrColor QdrColor::setHSChromaMatch(double hue, double chroma, double match, double alpha) noexcept {
    if (auto v = fromHueChromaMatch(hue, chroma, match, alpha)) {
        _value = *v;
    }
    return *this;
}

// The stored channel is clamped, but the return value is the argument as given: 300 stores 255 and
// returns 300. The other channel setters work the same way.
int QdrColor::set_red(int value) noexcept {
    _value = pack(get_alpha(), boundChannel(value), get_green(), get_blue());
    return value;
}
int QdrColor::set_green(int value) noexcept {
    _value = pack(get_alpha(), get_red(), boundChannel(value), get_blue());
    return value;
}
int QdrColor::set_blue(int value) noexcept {
    _value = pack(get_alpha(), get_red(), get_green(), boundChannel(value));
    return value;
}
int QdrColor::set_alpha(int value) noexcept {
    _value = pack(boundChannel(value), get_red(), get_green(), get_blue());
    return value;
}

double QdrColor::set_redFloat(double value) noexcept {
    set_red(channelFromFloat(value));
    return value;
}
double QdrColor::set_greenFloat(double value) noexcept {
    set_green(channelFromFloat(value));
    return value;
}
double QdrColor::set_blueFloat(double value) noexcept {
    set_blue(channelFromFloat(value));
    return value;
}
double QdrColor::set_alphaFloat(double value) noexcept {
    set_alpha(channelFromFloat(value));
    return value;
}

// Solves the fromCMYK formula for the ink: red 0.4 and black 0.2 give (1 - 0.4 - 0.2) / 0.8 = 0.5.
// At brightness 0 the division has no finite answer; a resulting NaN becomes channel 0 once it
// passes through channelFromFloat.
double QdrColor::get_cyan() const noexcept {
    return (1 - get_redFloat() - get_black()) / get_brightness();
}
double QdrColor::get_magenta() const noexcept {
    return (1 - get_greenFloat() - get_black()) / get_brightness();
}
double QdrColor::get_yellow() const noexcept {
    return (1 - get_blueFloat() - get_black()) / get_brightness();
}
double QdrColor::get_black() const noexcept {
    return 1 - get_brightness();
}

// The other three inks and the alpha are read as arguments, before setCMYK replaces the value they
// are computed from.
double QdrColor::set_cyan(double value) noexcept {
    setCMYK(value, get_magenta(), get_yellow(), get_black(), get_alphaFloat());
    return value;
}
double QdrColor::set_magenta(double value) noexcept {
    setCMYK(get_cyan(), value, get_yellow(), get_black(), get_alphaFloat());
    return value;
}
double QdrColor::set_yellow(double value) noexcept {
    setCMYK(get_cyan(), get_magenta(), value, get_black(), get_alphaFloat());
    return value;
}
double QdrColor::set_black(double value) noexcept {
    setCMYK(get_cyan(), get_magenta(), get_yellow(), value, get_alphaFloat());
    return value;
}

double QdrColor::get_hue() const noexcept {
    double r = get_redFloat();
    double g = get_greenFloat();
    double b = get_blueFloat();
    // Treats the channels as three directions 120 degrees apart and takes the angle of their sum.
    // Pure green gives atan2(1.73, -1), or 120 degrees; pure blue gives -120, moved to 240 below.
    // Between the main hues this differs a little from the sector formula: red 1 with green 0.25
    // reads as about 13.9, though fromHSB makes it from hue 15.
    double h = std::atan2(kSqrt3 * (g - b), 2 * r - g - b);
    // Greys land here, since both arguments of atan2 are 0.
    if (h == 0) {
        return 0;
    }
    double degrees = h * 180 / std::numbers::pi;
    return degrees < 0 ? degrees + 360 : degrees;
}

double QdrColor::get_saturation() const noexcept {
    return (maxColor() - minColor()) / get_brightness();
}

// A hue outside the sectors, such as -90, leaves the colour unchanged, yet is still returned.
double QdrColor::set_hue(double value) noexcept {
    setHSB(value, get_saturation(), get_brightness(), get_alphaFloat());
    return value;
}
double QdrColor::set_saturation(double value) noexcept {
    setHSB(get_hue(), value, get_brightness(), get_alphaFloat());
    return value;
}
double QdrColor::set_brightness(double value) noexcept {
    setHSB(get_hue(), get_saturation(), value, get_alphaFloat());
    return value;
}
double QdrColor::set_lightness(double value) noexcept {
    setHSL(get_hue(), get_saturation(), value, get_alphaFloat());
    return value;
}

QdrColor QdrColor::interpolate(QdrColor a, QdrColor b, double factor) noexcept {
    return lerpChannels(a, b, factor);
}

// Both end colours are included: five steps use factors 0, 0.25, 0.5, 0.75 and 1. An ease function
// reshapes the factor before mixing and may return values outside 0..1, because the channels are
// clamped. Fewer than one step gives an empty list.
std::vector<QdrColor> QdrColor::gradient(QdrColor a, QdrColor b, int steps,
                                         const std::function<double(double)>& ease) {
    std::vector<QdrColor> out;
    if (steps < 1) {
        return out;
    }
    out.reserve(static_cast<std::size_t>(steps));
    for (int i = 0; i < steps; ++i) {
        // One step is the start colour, not the 0/0 factor that would make it transparent black.
        double t = steps == 1 ? 0.0 : static_cast<double>(i) / (steps - 1);
        out.push_back(lerpChannels(a, b, ease ? ease(t) : t));
    }
    return out;
}

// Neither operand's alpha is used; the result takes the default of fromRGBFloat. Two channels of
// 0.5 give 0.25, stored as 64.
QdrColor QdrColor::multiply(QdrColor lhs, QdrColor rhs) noexcept {
    return fromRGBFloat(lhs.get_redFloat() * rhs.get_redFloat(), lhs.get_greenFloat() * rhs.get_greenFloat(),
                        lhs.get_blueFloat() * rhs.get_blueFloat());
}

// Sums stop at 255, so 200 + 100 gives 255 instead of carrying over. As in multiply and subtract,
// the operands' alpha is left out.
QdrColor QdrColor::add(QdrColor lhs, QdrColor rhs) noexcept {
    auto sum = [](int x, int y) { return x + y > 255 ? 255 : x + y; };
    return fromRGB(sum(lhs.get_red(), rhs.get_red()), sum(lhs.get_green(), rhs.get_green()),
                   sum(lhs.get_blue(), rhs.get_blue()));
}

QdrColor QdrColor::subtract(QdrColor lhs, QdrColor rhs) noexcept {
    auto diff = [](int x, int y) { return x - y < 0 ? 0 : x - y; };
    return fromRGB(diff(lhs.get_red(), rhs.get_red()), diff(lhs.get_green(), rhs.get_green()),
                   diff(lhs.get_blue(), rhs.get_blue()));
}

// Harmony hues wrap into 0..350 (0..359 for the triad), as the engine has always done: the complement of
// hue 175 has hue 4.
QdrColor QdrColor::getComplementHarmony() const noexcept {
    std::int32_t hue = qdr::toInt32(get_hue());
    return fromHSB(QdrMath::wrap(hue + 180, 0, 350), get_saturation(), get_brightness(), get_alphaFloat());
}

// The hue is cut to whole degrees first. The wrap spans 351 values, so hue 10 with threshold 30
// gives 40 on one side and -20 + 351 = 331 on the other.
QdrColor::Harmony QdrColor::getAnalogousHarmony(int threshold) const noexcept {
    std::int32_t hue = qdr::toInt32(get_hue());
    double s = get_saturation();
    double v = get_brightness();
    double a = get_alphaFloat();
    return Harmony{*this, fromHSB(QdrMath::wrap(qdr::wrapSub(hue, threshold), 0, 350), s, v, a),
                   fromHSB(QdrMath::wrap(qdr::wrapAdd(hue, threshold), 0, 350), s, v, a)};
}

QdrColor::Harmony QdrColor::getSplitComplementHarmony(int threshold) const noexcept {
    std::int32_t hue = qdr::toInt32(get_hue());
    double s = get_saturation();
    double v = get_brightness();
    double a = get_alphaFloat();
    // The opposite hue is wrapped before the threshold is applied, and each result is wrapped
    // again. Hue 20 with threshold 30 has its opposite at 200 and yields 170 and 230.
    std::int32_t opposite = QdrMath::wrap(hue + 180, 0, 350);
    return Harmony{*this, fromHSB(QdrMath::wrap(qdr::wrapSub(opposite, threshold), 0, 350), s, v, a),
                   fromHSB(QdrMath::wrap(qdr::wrapAdd(opposite, threshold), 0, 350), s, v, a)};
}

QdrColor::TriadicHarmony QdrColor::getTriadicHarmony() const noexcept {
    std::int32_t hue = qdr::toInt32(get_hue());
    double s = get_saturation();
    double v = get_brightness();
    double a = get_alphaFloat();
    QdrColor second = fromHSB(QdrMath::wrap(hue + 120, 0, 359), s, v, a);
    // The third hue starts from the one read back out of the second colour, so that colour's
    // rounding and the cut to whole degrees can move it slightly from an exact 240 degree step.
    QdrColor third = fromHSB(QdrMath::wrap(qdr::toInt32(second.get_hue()) + 120, 0, 359), s, v, a);
    return TriadicHarmony{*this, second, third};
}

// The mask keeps alpha out of the six colour digits, so it appears only when asked for. Colour
// 0x80102030 gives "0x80102030" with both flags and "102030" with neither.
std::string QdrColor::toHexString(bool alpha, bool prefix) const {
    std::string out = prefix ? "0x" : "";
    if (alpha) {
        out += qdr::hexText(static_cast<std::uint32_t>(get_alpha()), 2);
    }
    out += qdr::hexText(static_cast<std::uint32_t>(_value) & 0xFFFFFFU, 6);
    return out;
}

// Alpha is dropped, so reading the text back with fromString yields an opaque colour.
std::string QdrColor::toWebString() const {
    std::string out(1, '#');
    out += qdr::hexText(static_cast<std::uint32_t>(_value) & 0xFFFFFFU, 6);
    return out;
}

std::string QdrColor::getColorInfo() const {
    auto r2 = [](double v) { return qdr::floatToText(QdrMath::roundDecimal(v, 2)); };
    return toHexString(true, true) + "\n" + "Alpha: " + qdr::intToText(get_alpha()) +
           " Red: " + qdr::intToText(get_red()) + " Green: " + qdr::intToText(get_green()) +
           " Blue: " + qdr::intToText(get_blue()) + "\n" + "Hue: " + r2(get_hue()) +
           " Saturation: " + r2(get_saturation()) + " Brightness: " + r2(get_brightness()) +
           " Lightness: " + r2(get_lightness());
}

QdrColor QdrColor::getDarkened(double factor) const noexcept {
    factor = factor > 1 ? 1 : (factor < 0 ? 0 : factor);
    QdrColor copy = *this;
    copy.set_lightness(copy.get_lightness() * (1 - factor));
    return copy;
}

QdrColor QdrColor::getLightened(double factor) const noexcept {
    factor = factor > 1 ? 1 : (factor < 0 ? 0 : factor);
    QdrColor copy = *this;
    double l = copy.get_lightness();
    // The factor is the share of the remaining way to 1, so lightness 0.4 with factor 0.5 asks for
    // 0.7.
    copy.set_lightness(l + (1 - l) * factor);
    return copy;
}

// Alpha is kept, and inverting twice gives the same colour again.
QdrColor QdrColor::getInverted() const noexcept {
    return QdrColor(pack(get_alpha(), 255 - get_red(), 255 - get_green(), 255 - get_blue()));
}

// Together with minColor this supplies the channel spread that get_saturation divides by the
// brightness.
double QdrColor::maxColor() const noexcept {
    double r = get_redFloat();
    double g = get_greenFloat();
    double b = get_blueFloat();
    double m = r > g ? r : g;
    return m > b ? m : b;
}

double QdrColor::minColor() const noexcept {
    double r = get_redFloat();
    double g = get_greenFloat();
    double b = get_blueFloat();
    double m = r < g ? r : g;
    return m < b ? m : b;
}
