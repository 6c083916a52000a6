// The markup: format ranges taken from marker pairs in the text, and the ranges kept on the text.
#include "engine/text/QdrText.h"

#include "platform/text/Utf8.h"

#include <algorithm>
#include <optional>

// --- Formats -----------------------------------------------------------------------------------------

QdrText& QdrText::applyMarkup(const std::string& input,
                              const std::vector<qdr::Ref<QdrTextFormatMarkerPair>>& rules) {
    if (rules.empty()) {
        return *this;
    }
    clearFormats();
    std::u32string chars = platform::Utf8::decode(input);
    // Blocks are found in the input as given: a start marker's position, its length, and the end
    // marker's position (none for a block left open to the end).
    struct Block {
        std::size_t start;
        std::size_t length;
        std::optional<std::size_t> end;
        qdr::Ref<QdrTextFormatMarkerPair> pair;
    };
    std::vector<Block> blocks;
    std::vector<std::u32string> markers(rules.size());
    for (std::size_t r = 0; r < rules.size(); ++r) {
        const qdr::Ref<QdrTextFormatMarkerPair>& rule = rules[r];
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
                blocks.back().end = i;
                open = false;
            } else {
                blocks.push_back(Block{i, m.size(), std::nullopt, rule});
                open = true;
            }
        }
    }
    // Every rule's markers go, rule after rule. Each kept character remembers where it stood in the
    // input, so a block maps to the kept characters between its markers whatever the other rules removed.
    std::vector<std::size_t> from(chars.size());
    for (std::size_t i = 0; i < from.size(); ++i) {
        from[i] = i;
    }
    for (const std::u32string& m : markers) {
        if (m.empty()) {
            continue;
        }
        std::u32string out;
        std::vector<std::size_t> kept;
        out.reserve(chars.size());
        kept.reserve(chars.size());
        for (std::size_t i = 0; i < chars.size();) {
            if (chars.compare(i, m.size(), m) == 0) {
                i += m.size();
            } else {
                kept.push_back(from[i]);
                out.push_back(chars[i++]);
            }
        }
        chars = std::move(out);
        from = std::move(kept);
    }
    // The number of kept characters that stood before an input position.
    auto shown = [&from](std::size_t inputPosition) {
        return static_cast<std::int32_t>(std::lower_bound(from.begin(), from.end(), inputPosition) -
                                         from.begin());
    };
    set_text(platform::Utf8::encode(chars));
    for (const Block& b : blocks) {
        const std::int32_t start = shown(b.start + b.length);
        // Overlapping markers can put the end before the start's marker ends: the block is empty.
        const std::int32_t end = b.end ? std::max(start, shown(*b.end)) : -1;
        addFormat(b.pair->format, start, end);
    }
    return *this;
}

QdrText& QdrText::addFormat(const qdr::Ref<QdrTextFormat>& format, std::int32_t start, std::int32_t end) {
    _formatRanges.push_back(qdr::make<QdrTextFormatRange>(format, start, end));
    std::stable_sort(_formatRanges.begin(), _formatRanges.end(),
                     [](const qdr::Ref<QdrTextFormatRange>& a, const qdr::Ref<QdrTextFormatRange>& b) {
                         return a->get_start() < b->get_start();
                     });
    _regen = true;
    return *this;
}

QdrText& QdrText::removeFormat(const qdr::Ref<QdrTextFormat>& format, std::optional<std::int32_t> start,
                               std::optional<std::int32_t> end) {
    std::erase_if(_formatRanges, [&](const qdr::Ref<QdrTextFormatRange>& r) {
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
