// Fuzz target: the text markup. The input's first line is the text, each further line a marker (up to
// four); with more than one marker the even ones have no format (their markers go all the same). Every
// range handed to the text field lies inside the shown text; when the markers are single characters,
// distinct from each other, the shown text and the ranges are those a plain walk over the input gives.
#include "engine/text/QdrText.h"
#include "engine/text/QdrTextFormat.h"
#include "engine/text/QdrTextFormatMarkerPair.h"
#include "platform/text/Font.h"
#include "platform/text/Utf8.h"
#include "tools/fuzz/FuzzCheck.h"
#include "tools/fuzz/FuzzEngine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Ranges = std::vector<std::pair<std::int32_t, std::int32_t>>;

void registerFonts() {
    static const bool done = [] {
        for (const char* file : {"/quadrillo/fonts/pixelsmall.ttf", "/quadrillo/fonts/debugsans.ttf"}) {
            std::ifstream in(std::string(QDR_SOURCE_DIR) + file, std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
            if (qdr::Ref<platform::Font> font = platform::Font::fromBytes(std::move(bytes))) {
                platform::Font::registerFont(font);
            }
        }
        return true;
    }();
    (void)done;
}

// The shown text and ranges for single-character markers, by one walk over the input.
std::pair<std::u32string, Ranges> walk(const std::u32string& input, const std::vector<char32_t>& markers,
                                       const std::vector<bool>& formatted) {
    std::u32string shown;
    std::vector<Ranges> perRule(markers.size());
    std::vector<bool> open(markers.size(), false);
    for (char32_t c : input) {
        const auto k =
            static_cast<std::size_t>(std::find(markers.begin(), markers.end(), c) - markers.begin());
        if (k == markers.size()) {
            shown.push_back(c);
            continue;
        }
        if (!formatted[k]) {
            continue;
        }
        const auto at = static_cast<std::int32_t>(shown.size());
        if (open[k]) {
            perRule[k].back().second = at;
        } else {
            perRule[k].emplace_back(at, -1);
        }
        open[k] = !open[k];
    }
    Ranges all;
    for (const Ranges& r : perRule) {
        all.insert(all.end(), r.begin(), r.end());
    }
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return {shown, all};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::startEngine();
    registerFonts();
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= in.size() && lines.size() < 5;) {
        const std::size_t end = std::min(in.find('\n', start), in.size());
        lines.emplace_back(in.substr(start, end - start));
        start = end + 1;
    }
    const std::size_t count = lines.size() - 1;
    std::vector<qdr::Ref<QdrTextFormatMarkerPair>> rules;
    std::vector<bool> formatted;
    for (std::size_t i = 0; i < count; ++i) {
        const bool hasFormat = count == 1 || i % 2 == 1;
        qdr::Ref<QdrTextFormat> format =
            hasFormat
                ? qdr::make<QdrTextFormat>(QdrColor(static_cast<std::uint32_t>(0xFF0000u + i)), i % 4 == 1)
                : nullptr;
        rules.push_back(qdr::make<QdrTextFormatMarkerPair>(format, lines[i + 1]));
        formatted.push_back(hasFormat);
    }
    qdr::Ref<QdrText> text = qdr::make<QdrText>(0, 0, 0, std::string("old"), 8 + static_cast<int>(size % 17));
    text->applyMarkup(lines[0], rules);

    const std::int32_t length = text->textField->get_length();
    fuzz::check(length == static_cast<std::int32_t>(platform::Utf8::decode(text->get_text()).size()),
                "the field shows the text");
    Ranges got;
    for (const qdr::Ref<QdrTextFormatRange>& r : text->get_formatRanges()) {
        const std::int32_t s = r->get_start();
        const std::int32_t e = r->get_end();
        fuzz::check(s >= 0 && s <= length, "a range starts inside the shown text");
        fuzz::check(e == -1 || (e >= s && e <= length), "a range ends inside the shown text");
        got.emplace_back(s, e);
    }

    // Single, distinct, non-empty markers: the plain walk is the answer.
    std::vector<char32_t> singles;
    for (std::size_t i = 0; i < count; ++i) {
        const std::u32string m = platform::Utf8::decode(lines[i + 1]);
        if (m.size() == 1 && std::find(singles.begin(), singles.end(), m[0]) == singles.end()) {
            singles.push_back(m[0]);
        }
    }
    if (count > 0 && singles.size() == count) {
        const auto [shown, ranges] = walk(platform::Utf8::decode(lines[0]), singles, formatted);
        fuzz::check(platform::Utf8::decode(text->get_text()) == shown, "the markers are taken out");
        fuzz::check(got == ranges, "the ranges cover the characters between the markers");
    }
    // Rendering hands the ranges to the text field and draws every glyph.
    text->set_borderStyle(static_cast<QdrTextBorderStyle>(size % 4));
    text->get_width();
    text->destroy();
    fuzz::takeTraces();
    return 0;
}
