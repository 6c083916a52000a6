// The markup: format ranges taken from marker pairs in the text, and the ranges kept on the text.
#include "engine/text/QdrText.h"

#include "platform/text/Utf8.h"

#include <algorithm>

// --- Formats -----------------------------------------------------------------------------------------

QdrText& QdrText::applyMarkup(const std::string& input,
                              const std::vector<Ref<QdrTextFormatMarkerPair>>& rules) {
    if (rules.empty()) {
        return *this;
    }
    clearFormats();
    std::u32string chars = platform::Utf8::decode(input);
    std::vector<std::int32_t> starts;
    std::vector<std::int32_t> ends;
    std::vector<Ref<QdrTextFormatMarkerPair>> pairs;
    std::vector<std::u32string> markers(rules.size());
    for (std::size_t r = 0; r < rules.size(); ++r) {
        const Ref<QdrTextFormatMarkerPair>& rule = rules[r];
        if (rule && rule->marker) {
            markers[r] = platform::Utf8::decode(*rule->marker);
        }
        const std::u32string& m = markers[r];
        // An empty marker would match everywhere: it is no marker at all.
        if (!rule || !rule->format || m.empty() || chars.find(m) == std::u32string::npos) {
            continue;
        }
        bool open = false;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            if (chars.compare(i, m.size(), m) != 0) {
                continue;
            }
            if (open) {
                ends.push_back(static_cast<std::int32_t>(i));
                open = false;
            } else {
                starts.push_back(static_cast<std::int32_t>(i));
                pairs.push_back(rule);
                open = true;
            }
        }
        if (open) {
            ends.push_back(-1);
        }
    }
    for (const std::u32string& m : markers) {
        if (m.empty()) {
            continue;
        }
        std::u32string out;
        out.reserve(chars.size());
        for (std::size_t i = 0; i < chars.size();) {
            if (chars.compare(i, m.size(), m) == 0) {
                i += m.size();
            } else {
                out.push_back(chars[i++]);
            }
        }
        chars = std::move(out);
    }
    // Each removed marker pulls every later index back by its length. Shifting never makes an index -1
    // (that would read as "to the end"), and an open block has no closing marker to remove.
    auto shiftAfter = [&](std::int32_t d, std::int32_t m) {
        for (std::size_t j = 0; j < starts.size(); ++j) {
            if (starts[j] > d) {
                starts[j] = std::max(0, starts[j] - m);
            }
            if (ends[j] > d) {
                ends[j] = std::max(0, ends[j] - m);
            }
        }
    };
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const auto m =
            static_cast<std::int32_t>(platform::Utf8::decode(pairs[i]->marker.value_or("")).size());
        shiftAfter(starts[i], m);
        if (ends[i] >= 0) {
            shiftAfter(ends[i], m);
        }
    }
    set_text(platform::Utf8::encode(chars));
    for (std::size_t i = 0; i < starts.size(); ++i) {
        addFormat(pairs[i]->format, starts[i], ends[i]);
    }
    return *this;
}

QdrText& QdrText::addFormat(const Ref<QdrTextFormat>& format, std::int32_t start, std::int32_t end) {
    _formatRanges.push_back(qdr::make<QdrTextFormatRange>(format, start, end));
    std::stable_sort(_formatRanges.begin(), _formatRanges.end(),
                     [](const Ref<QdrTextFormatRange>& a, const Ref<QdrTextFormatRange>& b) {
                         return a->get_start() < b->get_start();
                     });
    _regen = true;
    return *this;
}

QdrText& QdrText::removeFormat(const Ref<QdrTextFormat>& format, std::optional<std::int32_t> start,
                               std::optional<std::int32_t> end) {
    std::erase_if(_formatRanges, [&](const Ref<QdrTextFormatRange>& r) {
        if (r->format != format) {
            return false;
        }
        if (start && end && (*start > r->get_end() || *end < r->get_start())) {
            return false;
        }
        return true;
    });
    _regen = true;
    return *this;
}

QdrText& QdrText::clearFormats() {
    _formatRanges.clear();
    updateDefaultFormat();
    return *this;
}
