/*
 * Turns numbers, times, money, class names, arrays and bitmaps into text, and reads numbers and
 * host names back out of text. The helpers in the unnamed namespace do the character-level work:
 * the list readers cut their input at commas and pass each piece to the same integer or float
 * reader that the single-value functions use. The image functions first obtain a bitmap and then
 * share one pixel-to-CSV routine. The debug string takes pooled label and value pairs, rounds
 * their numbers and hands the pairs back as it goes. The debug precision is the one piece of
 * changeable state kept between calls; the other results depend on the arguments and on the assets
 * or classes these name.
 */
#include "engine/util/QdrStringUtil.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/math/QdrMath.h"
#include "platform/assets/Assets.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

QDR_STATE_SLOT QdrStaticSlot<std::int32_t> QdrStringUtil::debugPrecisionSlot{"QdrStringUtil::debugPrecision",
                                                                             [] { return 3; }};

namespace {

// Works on the 26 ASCII capitals alone and ignores the locale, so the bytes of multi-byte UTF-8
// characters pass through unchanged.
char lowerAscii(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The two indices close in from both ends; text made only of blanks leaves them equal and gives an
// empty string.
std::string trim(std::string_view s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && qdr::isSpace(s[b])) {
        ++b;
    }
    while (e > b && qdr::isSpace(s[e - 1])) {
        --e;
    }
    return std::string(s.substr(b, e - b));
}

// The pieces are views into the caller's text, which must outlive them. Empty pieces are kept:
// "1,,2" gives three and a trailing comma adds an empty last one, so the result has at least one
// piece.
std::vector<std::string_view> splitCommas(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = s.find(',', start);
        if (comma == std::string_view::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, comma - start));
        start = comma + 1;
    }
}

// An integer piece: "0x" hexadecimal, else decimal after blanks and a sign; reading stops at the first
// unusable character; the low 32 bits are kept.
std::int32_t parseIntPiece(std::string_view p) {
    // Unsigned, so that too many digits wrap modulo 2^32 instead of overflowing a signed value.
    std::uint32_t v = 0;
    if (p.size() >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        // "0x1F" gives 1, then 1 * 16 + 15 = 31; "0xFFFFFFFF" fills all 32 bits and comes out as
        // -1.
        for (std::size_t i = 2; i < p.size() && qdr::hexDigit(p[i]) >= 0; ++i) {
            v = (v << 4) | static_cast<std::uint32_t>(qdr::hexDigit(p[i]));
        }
        return static_cast<std::int32_t>(v);
    }
    std::size_t i = 0;
    while (i < p.size() && qdr::isSpace(p[i])) {
        ++i;
    }
    bool negative = false;
    if (i < p.size() && (p[i] == '-' || p[i] == '+')) {
        negative = p[i] == '-';
        ++i;
    }
    for (; i < p.size() && p[i] >= '0' && p[i] <= '9'; ++i) {
        v = v * 10U + static_cast<std::uint32_t>(p[i] - '0');
    }
    // Negating while still unsigned lets "-2147483648" through, whose magnitude does not fit a
    // signed 32-bit value.
    return static_cast<std::int32_t>(negative ? 0U - v : v);
}

double parseFloatPiece(std::string_view p) {
    std::string piece(p); // strtod needs the terminator
    char* end = nullptr;
    double v = std::strtod(piece.c_str(), &end);
    // strtod leaves end at the start when it could read nothing, which tells an unreadable or
    // empty piece from a real 0. Text after a number is ignored, so "1.5px" gives 1.5.
    return end == piece.c_str() ? std::nan("") : v;
}

// Expects lower-case input; getDomain lowers the whole address before it tests any character.
bool isSchemeChar(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
}
// Unlike a scheme character, a label character excludes the dot, and that is what splits a host
// into labels.
bool isLabelChar(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

} // namespace

std::string QdrStringUtil::formatTicks(std::int32_t startTicks, std::int32_t endTicks) {
    // Widened before subtracting, because the distance between two 32-bit tick counts can exceed
    // 32 bits. The order of the two does not matter, as the sign is dropped below.
    std::int64_t diff = static_cast<std::int64_t>(endTicks) - startTicks;
    return qdr::floatToText(static_cast<double>(diff < 0 ? -diff : diff) / 1000) + "s";
}

std::string QdrStringUtil::formatTime(double seconds, bool showMS) {
    std::string out = qdr::intToText(qdr::toInt32(seconds / 60)) + ":";
    // For 65.5 seconds the minutes are 1, whole is 65 and s is 5, padded to "05"; the remaining
    // 0.5 gives 50 hundredths, so the text is "1:05.50".
    std::int32_t whole = qdr::toInt32(seconds);
    std::int32_t s = whole % 60;
    if (s < 10) {
        out += "0";
    }
    out += qdr::intToText(s);
    if (showMS) {
        out += ".";
        std::int32_t h = qdr::toInt32((seconds - whole) * 100);
        if (h < 10) {
            out += "0";
        }
        out += qdr::intToText(h);
    }
    return out;
}

std::string QdrStringUtil::formatMoney(double amount, bool showDecimal, bool englishStyle) {
    bool negative = amount < 0;
    // The sign is set aside first so that the floor below rounds towards zero for negative amounts
    // too: -1.5 has the whole part 1, not 2.
    double a = std::fabs(amount);
    double whole = std::floor(a);
    // In 64 bits: amounts of 2^31 and more would wrap in 32. NaN counts as 0.
    std::int64_t n = 0;
    // Capped before the cast, since converting a double beyond the 64-bit range is undefined; the
    // limit lies just under 2^63.
    if (whole >= 9.2e18) {
        n = INT64_MAX;
    } else if (whole >= 1) {
        n = static_cast<std::int64_t>(whole);
    }
    // Groups of three digits from the lowest; inner groups padded to three digits.
    std::vector<std::int64_t> groups;
    // 1234567 is stored as 567, 234, 1, so the loop that writes the groups runs backwards.
    while (n > 0) {
        groups.push_back(n % 1000);
        n /= 1000;
    }
    std::string text = negative ? "-" : "";
    const char* separator = englishStyle ? "," : ".";
    for (std::size_t i = groups.size(); i-- > 0;) {
        // The highest group is written without padding or separator; each later one gets both, so
        // 1005, stored as 5 and 1, becomes "1,005".
        if (i + 1 < groups.size()) {
            text += separator;
            if (groups[i] < 100) {
                text += '0';
            }
            if (groups[i] < 10) {
                text += '0';
            }
        }
        text += qdr::intToText(groups[i]);
    }
    // A whole part of 0 produces no groups, so its digit is written here: -0.5 becomes "-0.50".
    if (groups.empty()) {
        text += '0';
    }
    if (showDecimal) {
        double cents = std::floor(a * 100) - whole * 100;
        // For huge amounts rounding can push the difference outside 0 to 99, and for infinity or
        // NaN it is NaN; both cases show 00 cents.
        std::int32_t c = cents >= 0 && cents <= 99 ? qdr::toInt32(cents) : 0;
        text += englishStyle ? "." : ",";
        if (c < 10) {
            text += "0";
        }
        text += qdr::intToText(c);
    }
    return text;
}

std::string QdrStringUtil::formatBytes(double bytes, std::int32_t precision) {
    static const char* const units[] = {"Bytes", "kB", "MB", "GB", "TB", "PB"};
    std::size_t unit = 0;
    // The factor is exactly 1/1024, a power of two, so scaling adds no rounding error: 1536
    // becomes 1.5 with unit 1, "1.5kB". The limit of 5 is the last index of units, so larger
    // values stay in PB; negative ones stay in Bytes.
    while (bytes >= 1024 && unit < 5) {
        bytes *= 0.0009765625;
        ++unit;
    }
    return qdr::floatToText(QdrMath::roundDecimal(bytes, precision)) + units[unit];
}

// Signs and decimal points are dropped along with everything else, so "-1.5" becomes "15".
std::string QdrStringUtil::filterDigits(std::string_view input) {
    std::string out;
    for (char c : input) {
        if (c >= '0' && c <= '9') {
            out += c;
        }
    }
    return out;
}

std::string QdrStringUtil::htmlFormat(std::string_view text, std::int32_t size, std::string_view color,
                                      bool bold, bool italic, bool underlined) {
    // The "#" is added here, so the colour is passed without it.
    std::string prefix = "<font size='" + qdr::intToText(size) + "' color='#" + std::string(color) + "'>";
    std::string suffix = "</font>";
    // Each style wraps both ends of what is there already, which keeps the tags properly nested;
    // with all three the order from outside in is u, i, b, font.
    if (bold) {
        prefix = "<b>" + prefix;
        suffix += "</b>";
    }
    if (italic) {
        prefix = "<i>" + prefix;
        suffix += "</i>";
    }
    if (underlined) {
        prefix = "<u>" + prefix;
        suffix += "</u>";
    }
    return prefix + std::string(text) + suffix;
}

std::optional<std::string> QdrStringUtil::getClassName(const QdrClass* type, bool simple) {
    if (type == nullptr) {
        return std::nullopt;
    }
    const std::string& registered = type->get_name();
    std::string name;
    for (std::size_t i = 0; i < registered.size(); ++i) {
        // Near the end compare sees fewer than two characters and cannot match. The extra
        // increment skips the second colon, so "a::B" becomes "a.B", or "B" when simple.
        if (registered.compare(i, 2, "::") == 0) {
            name += '.';
            ++i;
        } else {
            name += registered[i];
        }
    }
    if (simple) {
        std::size_t dot = name.rfind('.');
        if (dot != std::string::npos) {
            name = name.substr(dot + 1);
        }
    }
    return name;
}

std::optional<std::string> QdrStringUtil::getClassName(const QdrRefCounted* object, bool simple) {
    return getClassName(QdrClass::of(object), simple);
}

// The pattern "(?:[a-z0-9.+-]+://)(?:[a-z0-9-]+\.)*([a-z0-9-]+\.[a-z0-9-]+)", case-insensitive, searched
// leftmost, walked by hand: linear in the address and free of the recursion of regex engines. After a
// scheme the host is the longest chain of labels joined by single dots; the group is its last two labels.
std::string QdrStringUtil::getDomain(std::string_view url) {
    std::string s(url);
    // Lowering the copy makes the character tests case-insensitive and also gives the lower-case
    // result.
    for (char& c : s) {
        c = lowerAscii(c);
    }
    std::size_t i = 0;
    while (i < s.size()) {
        if (!isSchemeChar(s[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < s.size() && isSchemeChar(s[j])) {
            ++j;
        }
        // Every start inside this run of scheme characters ends the scheme at j.
        if (s.compare(j, 3, "://") == 0) {
            std::size_t k = j + 3;
            std::size_t prevStart = std::string::npos;
            std::size_t lastStart = std::string::npos;
            std::size_t lastEnd = k;
            while (k < s.size() && isLabelChar(s[k])) {
                std::size_t start = k;
                while (k < s.size() && isLabelChar(s[k])) {
                    ++k;
                }
                prevStart = lastStart;
                lastStart = start;
                lastEnd = k;
                // A dot is stepped over only when another label follows, so a trailing or doubled
                // dot ends the host and stays out of the result.
                if (k + 1 < s.size() && s[k] == '.' && isLabelChar(s[k + 1])) {
                    ++k;
                } else {
                    break;
                }
            }
            // A host with a single label, such as "localhost", does not match; the search then
            // goes on through the rest of the text.
            if (prevStart != std::string::npos) {
                return s.substr(prevStart, lastEnd - prevStart);
            }
        }
        // Continuing at the end of the run, not one character further on, is what keeps the scan
        // linear.
        i = j;
    }
    return "local";
}

std::int32_t QdrStringUtil::parseInt(std::string_view piece) {
    return parseIntPiece(piece);
}

double QdrStringUtil::parseFloat(std::string_view piece) {
    return parseFloatPiece(piece);
}

std::optional<std::vector<std::int32_t>> QdrStringUtil::toIntArray(std::optional<std::string_view> text) {
    // Tested before splitting, because splitting empty text yields one empty piece, which would
    // read as a list holding a single 0.
    if (!text || text->empty()) {
        return std::nullopt;
    }
    std::vector<std::int32_t> out;
    for (std::string_view piece : splitCommas(*text)) {
        out.push_back(parseIntPiece(piece));
    }
    return out;
}

std::optional<std::vector<double>> QdrStringUtil::toFloatArray(std::optional<std::string_view> text) {
    // As for the integers, empty text would otherwise become a list with one NaN.
    if (!text || text->empty()) {
        return std::nullopt;
    }
    std::vector<double> out;
    for (std::string_view piece : splitCommas(*text)) {
        out.push_back(parseFloatPiece(piece));
    }
    return out;
}

std::string QdrStringUtil::arrayToCSV(const std::vector<std::int32_t>& data, std::int32_t width,
                                      bool invert) {
    std::string out;
    // Also keeps the division below from dividing by zero and a negative width from turning into a
    // huge unsigned one.
    if (width < 1) {
        return out;
    }
    std::size_t w = static_cast<std::size_t>(width);
    // Whole rows only: 7 values at width 3 give 2 rows, and the seventh value is not written.
    std::size_t rows = data.size() / w;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < w; ++c) {
            std::int32_t v = data[r * w + c];
            // Values other than 0 and 1 are left alone, even with invert.
            if (invert && (v == 0 || v == 1)) {
                v = 1 - v;
            }
            if (c == 0) {
                if (r > 0) {
                    out += "\n";
                }
            } else {
                out += ", ";
            }
            out += qdr::intToText(v);
        }
    }
    return out;
}

std::string QdrStringUtil::bitmapToCSV(const platform::BitmapData* bitmap, bool invert, std::int32_t scale,
                                       std::vector<std::int32_t>* colorMap) {
    std::string out;
    if (bitmap == nullptr) {
        return out;
    }
    // Scale is a divisor in the pixel loop, so it must be at least 1.
    if (scale < 1) {
        scale = 1;
    }
    // Reading source pixel (column / scale, row / scale) gives exactly what the enlarged copy would hold.
    std::int64_t width = std::int64_t{bitmap->get_width()} * scale;
    std::int64_t height = std::int64_t{bitmap->get_height()} * scale;
    // The sides are 64-bit products, so the limits are tested against the true size; the area is
    // computed only once both sides have passed.
    if (width > platform::BitmapData::kMaxSide || height > platform::BitmapData::kMaxSide ||
        width * height > platform::BitmapData::kMaxPixels) {
        return out;
    }
    // Pixels are compared without their alpha byte, so map entries that kept theirs would not
    // match. The caller's vector is changed.
    if (colorMap != nullptr) {
        for (std::int32_t& c : *colorMap) {
            c &= 0xFFFFFF;
        }
    }
    for (std::int64_t row = 0; row < height; ++row) {
        for (std::int64_t column = 0; column < width; ++column) {
            std::int32_t pixel =
                bitmap->getPixel(static_cast<int>(column / scale), static_cast<int>(row / scale)) & 0xFFFFFF;
            std::int32_t value = 0;
            // A colour map takes precedence and invert then has no effect. When a colour occurs
            // twice in the map, the lower index is used.
            if (colorMap != nullptr) {
                auto found = std::find(colorMap->begin(), colorMap->end(), pixel);
                value = found == colorMap->end() ? -1 : static_cast<std::int32_t>(found - colorMap->begin());
            } else if (invert) {
                value = pixel != 0 ? 1 : 0;
            } else {
                value = pixel == 0 ? 1 : 0;
            }
            if (column == 0) {
                if (row > 0) {
                    out += '\n';
                }
            } else {
                out += ", ";
            }
            out += qdr::intToText(value);
        }
    }
    return out;
}

std::string QdrStringUtil::imageToCSV(const std::string& assetId, bool invert, std::int32_t scale,
                                      std::vector<std::int32_t>* colorMap) {
    if (!platform::Assets::exists(assetId, platform::AssetType::IMAGE)) {
        return "";
    }
    return bitmapToCSV(platform::Assets::getBitmapData(assetId, false), invert, scale, colorMap);
}

std::string QdrStringUtil::imageToCSV(const QdrClass* imageClass, bool invert, std::int32_t scale,
                                      std::vector<std::int32_t>* colorMap) {
    if (imageClass == nullptr) {
        return "";
    }
    // This reference keeps the new object alive while the raw pointers taken from it below are in
    // use.
    qdr::Ref<QdrRefCounted> instance = imageClass->createInstance();
    if (auto* data = dynamic_cast<platform::BitmapData*>(instance.get())) {
        return bitmapToCSV(data, invert, scale, colorMap);
    }
    // A Bitmap only holds the pixel data; if it has none, bitmapToCSV returns empty text.
    if (auto* bitmap = dynamic_cast<platform::Bitmap*>(instance.get())) {
        return bitmapToCSV(bitmap->get_bitmapData(), invert, scale, colorMap);
    }
    return "";
}

std::string QdrStringUtil::toText(const qdr::LabelValuePair::Value& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                return std::string(qdr::kNullText);
            } else {
                // The held type matches the header's template exactly, so overload resolution
                // picks that rather than converting back to a Value and recursing here.
                return toText(v);
            }
        },
        value);
}

std::string QdrStringUtil::getDebugString(const std::vector<qdr::Ref<qdr::LabelValuePair>>& labelValuePairs) {
    // An empty list would leave nothing to cut the trailing separator from.
    if (labelValuePairs.empty()) {
        return "()";
    }
    std::string out = "(";
    for (const qdr::Ref<qdr::LabelValuePair>& pair : labelValuePairs) {
        if (!pair) {
            continue;
        }
        out += pair->label.value_or(std::string(qdr::kNullText));
        out += ": ";
        const qdr::LabelValuePair::Value& v = pair->value;
        // Only doubles and 32-bit integers are rounded; other values take the common toText form.
        if (const double* d = std::get_if<double>(&v)) {
            out += qdr::floatToText(QdrMath::roundDecimal(*d, get_debugPrecision()));
        } else if (const std::int32_t* i = std::get_if<std::int32_t>(&v)) {
            out += qdr::floatToText(QdrMath::roundDecimal(*i, get_debugPrecision()));
        } else {
            out += toText(v);
        }
        out += " | ";
        // The pair goes back to its pool only after its label and value have been copied into out;
        // v, d and i point into it and must not be read after this.
        pair->put();
    }
    // Cuts the last "| " and leaves the blank before it to trim: "(x: 1.5 | " becomes "(x: 1.5"
    // and then gets its bracket. If all entries were null only "(" is there, which is too short to
    // cut, and the result is "()".
    if (out.size() >= 2) {
        out.resize(out.size() - 2);
    }
    return trim(out) + ")";
}

std::string QdrStringUtil::remove(std::string_view s, std::string_view part) {
    // An empty part would be found at the same position again and again, and the loop below would
    // not end.
    if (part.empty()) {
        return std::string(s);
    }
    std::string out;
    std::size_t start = 0;
    // One pass from left to right over the original text; a match formed by the removal itself
    // stays, so removing "ab" from "aabb" leaves "ab".
    for (std::size_t at = s.find(part); at != std::string_view::npos; at = s.find(part, start)) {
        out.append(s.substr(start, at - start));
        start = at + part.size();
    }
    out.append(s.substr(start));
    return out;
}

std::string QdrStringUtil::insert(std::string_view s, std::string_view insertion, std::int32_t index) {
    // Negative values are handled before the cast, which would otherwise turn them into huge
    // positions and put the insertion at the end.
    std::size_t i = index < 0 ? 0 : std::min(static_cast<std::size_t>(index), s.size());
    std::string out(s.substr(0, i));
    out.append(insertion);
    out.append(s.substr(i));
    return out;
}

std::vector<std::string>& QdrStringUtil::sortAlphabetically(std::vector<std::string>& list) {
    // The stable sort keeps strings that differ only in case in their given order.
    std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
        std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            // Compared as unsigned bytes, so non-ASCII characters sort after ASCII ones whether or
            // not char is signed.
            auto x = static_cast<unsigned char>(lowerAscii(a[i]));
            auto y = static_cast<unsigned char>(lowerAscii(b[i]));
            if (x != y) {
                return x < y;
            }
        }
        // When one string is the beginning of the other, the shorter comes first: "ab" before
        // "ABC".
        return a.size() < b.size();
    });
    return list;
}
