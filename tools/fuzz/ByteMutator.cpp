/*
 * Damages a byte string by steps drawn from one seeded generator. mutated() copies its input and
 * runs mutate() on the copy, each step working on the result of the one before; mutate() draws a
 * position, then one of eight kinds of damage, then whatever that kind needs. Every draw advances
 * the same generator, so a result depends on the seed and on all draws made before it: adding,
 * dropping or reordering a pick() changes what a seed yields from there on.
 */
#include "tools/fuzz/ByteMutator.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// Tokens the readers give meaning to: numbers at and past the limits (the first kNumbers), then
// separators of the text formats and words of the formats read.
constexpr std::size_t kNumbers = 15;
// The order matters: case 6 of mutate() draws from the first kNumbers entries alone, so a number
// added to that group must raise kNumbers, and separators and words must stay behind it.
const char* const kTokens[] = {"0",
                               "-1",
                               "1",
                               "2147483647",
                               "-2147483648",
                               "4294967296",
                               "1e309",
                               "-1e309",
                               "nan",
                               "inf",
                               "-0",
                               "0x7FFFFFFF",
                               "99999999999999999999",
                               "16385",
                               "666672",
                               "\"",
                               "<",
                               "/>",
                               "=",
                               ",",
                               ":",
                               "{",
                               "}",
                               "[",
                               "]",
                               "\n",
                               "\r\n",
                               " ",
                               "\t",
                               "true",
                               "null",
                               "\xFF",
                               "\xC3",
                               "\x00",
                               "*",
                               "$",
                               "#version",
                               "varying",
                               "attribute",
                               "gl_FragColor",
                               "texture2D",
                               "OggS",
                               "//",
                               "/*",
                               "*/"};

} // namespace

ByteMutator::Bytes ByteMutator::mutated(const Bytes& input) {
    Bytes b = input;
    const std::size_t ops = 1 + pick(4);
    for (std::size_t op = 0; op < ops; ++op) {
        mutate(b);
    }
    return b;
}

void ByteMutator::mutate(Bytes& b) {
    // One past the last byte is a possible position, so insertions can append. The cases that need
    // an existing byte clamp it to the last one and skip an empty input.
    const std::size_t at = pick(b.size() + 1);
    switch (pick(8)) {
    case 0:
        if (!b.empty()) {
            overwrite(b[std::min(at, b.size() - 1)]);
        }
        break;
    case 1:
        if (!b.empty()) {
            flipBit(b[std::min(at, b.size() - 1)]);
        }
        break;
    case 2:
        // Cuts 1 to 32 bytes, fewer at the end: with 10 bytes, at = 8 and a drawn length of 5, the
        // cut stops at 10 and takes two. With at equal to the size nothing goes.
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                b.begin() + static_cast<std::ptrdiff_t>(std::min(b.size(), at + 1 + pick(32))));
        break;
    case 3: {
        const std::string_view t = kTokens[pick(std::size(kTokens))];
        // "\x00" is a one-byte token, not an empty one.
        const std::size_t len = t.empty() ? 1 : t.size();
        const char* p = t.empty() ? "\0" : t.data();
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), p, p + len);
        break;
    }
    case 4: {
        // A run copied from elsewhere in this input or from another seed.
        const Bytes& from = pick(2) == 0 || _seeds.empty() ? b : _seeds[pick(_seeds.size())];
        if (!from.empty()) {
            const std::size_t start = pick(from.size());
            const std::size_t len = std::min(from.size() - start, 1 + pick(64));
            // Copied out first because `from` may be b itself, and vector::insert must not be
            // given iterators into the vector it changes.
            const Bytes run(from.begin() + static_cast<std::ptrdiff_t>(start),
                            from.begin() + static_cast<std::ptrdiff_t>(start + len));
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
        }
        break;
    }
    case 5:
        // The position is at most the size, so this shortens the input or leaves it whole, and
        // never pads it.
        b.resize(at);
        break;
    case 6: {
        // The next number becomes an extreme one.
        auto digit = std::find_if(b.begin() + static_cast<std::ptrdiff_t>(std::min(at, b.size())), b.end(),
                                  [](std::uint8_t c) { return c >= '0' && c <= '9'; });
        // Digits and dots make up the number; a sign before it stays. With at = 0 and the token
        // 1e309, "x=-12.5," becomes "x=-1e309,". When no digit follows, both iterators are the end
        // and the token is appended.
        auto end =
            std::find_if(digit, b.end(), [](std::uint8_t c) { return !(c >= '0' && c <= '9') && c != '.'; });
        const std::string_view t = kTokens[pick(kNumbers)];
        const auto where = b.erase(digit, end);
        b.insert(where, t.begin(), t.end());
        break;
    }
    default:
        if (!b.empty()) {
            // A byte repeated, which grows counts and lengths past their limits.
            const std::size_t from = std::min(at, b.size() - 1);
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(from), 1 + pick(16), b[from]);
        }
        break;
    }
}
