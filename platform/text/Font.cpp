/*
 * Turns font bytes into FreeType faces, answers metrics from them and keeps a process-wide
 * registry of fonts by name. fromBytes checks the face and reads its style and names; registerFont
 * files the font under those names for find to look up. Metrics are read in the face's design
 * units and multiplied by size / units_per_EM, while a font set up by construct has no face and
 * answers zeros. Even the const glyph call writes to the font's advance cache, so calls on one
 * font must not overlap.
 */
#include "platform/text/Font.h"

#include "platform/text/FreeTypeLibrary.h"

#include FT_SFNT_NAMES_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_IDS_H

#include <map>

namespace platform {

namespace {

// Registry in registration order; names map into it.
struct Registry {
    // The library is made first so that it outlives the faces this registry holds at exit.
    Registry() { FreeTypeLibrary::get(); }
    // Keeps fonts that hold no name in the map too, such as a bold face whose family name went to
    // the regular one; the styled find searches here.
    std::vector<qdr::Ref<Font>> fonts;
    std::map<std::string, qdr::Ref<Font>> byName;
};

Registry& registry() {
    static Registry r;
    return r;
}

// The full name (name id 4) from the font's name table, preferring the Unicode/Windows records.
std::string readFullName(FT_Face face) {
    std::string macName;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    // A usable Microsoft or Unicode record returns at once. The first Macintosh name is only
    // remembered, and serves when the whole table offers nothing better.
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName n;
        if (FT_Get_Sfnt_Name(face, i, &n) != 0 || n.name_id != TT_NAME_ID_FULL_NAME) {
            continue;
        }
        if (n.platform_id == TT_PLATFORM_MICROSOFT || n.platform_id == TT_PLATFORM_APPLE_UNICODE) {
            // UTF-16BE; our names are ASCII, anything else is dropped.
            std::string out;
            // Reads two bytes at a time, high byte first: 0x00 0x41 becomes "A". The bound k + 1
            // leaves out an odd last byte.
            for (FT_UInt k = 0; k + 1 < n.string_len; k += 2) {
                const unsigned code = (unsigned(n.string[k]) << 8) | n.string[k + 1];
                if (code >= 0x20 && code < 0x7F) {
                    out += static_cast<char>(code);
                }
            }
            // A name without a single printable ASCII character ends up empty here, and the search
            // goes on to the next record.
            if (!out.empty()) {
                return out;
            }
        } else if (n.platform_id == TT_PLATFORM_MACINTOSH && macName.empty()) {
            macName.assign(reinterpret_cast<const char*>(n.string), n.string_len);
        }
    }
    return macName;
}

} // namespace

void Font::FaceDeleter::operator()(FT_FaceRec_* f) const {
    FT_Done_Face(f);
}

Font::Font() = default;
// Members are destroyed in reverse order of declaration, so the face is closed before the bytes it
// reads from are freed. Keep _bytes declared ahead of _face.
Font::~Font() = default;

void Font::construct(std::string name) {
    // The copy has to come before the move, which may leave name empty.
    _familyName = name;
    _fullName = std::move(name);
    _style = "regular";
}

const QdrClass& Font::qdrClass() {
    static const QdrClass& c = QdrClass::define<Font>("platform.text.Font");
    return c;
}

qdr::Ref<Font> Font::fromBytes(std::vector<std::uint8_t> bytes, std::optional<DecodeError>* error) {
    auto fail = [&](const char* why) {
        DecodeError::deliver(DecodeError("font", why), error, "Font");
        return qdr::Ref<Font>();
    };
    FT_Library lib = FreeTypeLibrary::get();
    if (!lib) {
        return fail("FreeType could not be initialised");
    }
    if (bytes.empty()) {
        return fail("no bytes");
    }
    qdr::Ref<Font> font = qdr::make<Font>();
    // The bytes move into the font before the face is opened, because FreeType does not copy them
    // and reads from this buffer as long as the face lives.
    font->_bytes = std::move(bytes);
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib, font->_bytes.data(), static_cast<FT_Long>(font->_bytes.size()), 0, &face) !=
            0 ||
        !face) {
        return fail("not a font file FreeType reads");
    }
    // From here the font owns the face, so the failure returns below close it together with the
    // font.
    font->_face.reset(face);
    // Every metric divides by units_per_EM, so a face that has 0 there must not get through.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        return fail("not a scalable outline font");
    }
    if (face->num_glyphs <= 0) {
        return fail("no glyphs");
    }
    font->_familyName = face->family_name ? face->family_name : "";
    font->_bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    font->_italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    font->_style =
        font->_bold ? (font->_italic ? "boldItalic" : "bold") : (font->_italic ? "italic" : "regular");
    font->_fullName = readFullName(face);
    // A font without a readable full name answers to its family name alone.
    if (font->_fullName.empty()) {
        font->_fullName = font->_familyName;
    }
    return font;
}

int Font::get_unitsPerEm() const {
    return _face ? _face->units_per_EM : 0;
}
int Font::get_numGlyphs() const {
    return _face ? static_cast<int>(_face->num_glyphs) : 0;
}

double Font::ascent(double size) const {
    // With an ascender of 800 and 1000 units per em, size 20 gives 16 pixels.
    return _face ? static_cast<double>(_face->ascender) * size / _face->units_per_EM : 0;
}

double Font::descent(double size) const {
    // FreeType counts the descender as negative below the baseline, so the sign is turned: -200 of
    // 1000 units at size 20 gives 4.
    return _face ? -static_cast<double>(_face->descender) * size / _face->units_per_EM : 0;
}

double Font::lineGap(double size) const {
    if (!_face) {
        return 0;
    }
    // height is the distance between baselines, so what exceeds ascent plus descent is the gap:
    // 1200 - (800 + 200) leaves 200 units, or 4 pixels at size 20 with 1000 units per em. A
    // negative remainder counts as 0.
    const double gap = static_cast<double>(_face->height) - (_face->ascender - _face->descender);
    return gap > 0 ? gap * size / _face->units_per_EM : 0;
}

bool Font::hasGlyph(char32_t c) const {
    // Index 0 is the font's missing-glyph picture, which means the character has no glyph of its
    // own.
    return _face && FT_Get_Char_Index(_face.get(), c) != 0;
}

GlyphMetrics Font::glyph(char32_t c, double size) const {
    GlyphMetrics m;
    if (!_face) {
        return m;
    }
    // Advances are read unscaled and scaled linearly, so layout is exact at every size.
    const std::uint64_t key = static_cast<std::uint64_t>(c);
    // Entries hold font units, not pixels, so one entry per character serves all sizes.
    auto it = _advanceCache.find(key);
    if (it == _advanceCache.end()) {
        GlyphMetrics units;
        units.glyphIndex = FT_Get_Char_Index(_face.get(), c);
        FT_Fixed adv = 0;
        if (FT_Get_Advance(_face.get(), units.glyphIndex, FT_LOAD_NO_SCALE, &adv) == 0) {
            units.advance = static_cast<double>(adv);
        }
        // Stored even when the advance could not be read; such a character keeps an advance of 0
        // and is not asked for again.
        it = _advanceCache.emplace(key, units).first;
    }
    m.glyphIndex = it->second.glyphIndex;
    // 500 units at size 20 with 1000 units per em give 10 pixels.
    m.advance = it->second.advance * size / _face->units_per_EM;
    return m;
}

double Font::kerning(std::uint32_t left, std::uint32_t right, double size) const {
    // left and right are glyph indices, as glyph returns them, not characters; the missing glyph 0
    // is never kerned.
    if (!_face || !FT_HAS_KERNING(_face.get()) || left == 0 || right == 0) {
        return 0;
    }
    FT_Vector k{0, 0};
    if (FT_Get_Kerning(_face.get(), left, right, FT_KERNING_UNSCALED, &k) != 0) {
        return 0;
    }
    // A negative value draws the pair together: -50 of 1000 units at size 20 gives -1 pixel.
    return static_cast<double>(k.x) * size / _face->units_per_EM;
}

void Font::registerFont(const qdr::Ref<Font>& font) {
    if (!font) {
        return;
    }
    Registry& r = registry();
    bool known = false;
    for (const qdr::Ref<Font>& f : r.fonts) {
        known = known || f == font;
    }
    // A font already listed keeps its place, but the names below are still assigned again.
    if (!known) {
        r.fonts.push_back(font);
    }
    // A family name answers with its regular face when it has one.
    if (!font->_familyName.empty()) {
        qdr::Ref<Font>& slot = r.byName[font->_familyName];
        // The last condition takes the slot back from a font of another family that got it through
        // its full name. Within a family, a bold face registered first holds the name until the
        // regular one arrives, and a later italic does not displace either.
        if (!slot || slot == font || (!font->_bold && !font->_italic) ||
            slot->_familyName != font->_familyName) {
            slot = font;
        }
    }
    if (!font->_fullName.empty()) {
        // Unlike the family name, the full name goes to the latest font whatever its style.
        r.byName[font->_fullName] = font;
    }
}

qdr::Ref<Font> Font::find(const std::string& name) {
    Registry& r = registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

qdr::Ref<Font> Font::find(const std::string& name, bool bold, bool italic) {
    qdr::Ref<Font> base = find(name);
    if (!base || (base->_bold == bold && base->_italic == italic)) {
        return base;
    }
    // name may be a full name, so the search goes by the family of the font it led to. Among
    // several faces of that style the first registered wins.
    for (const qdr::Ref<Font>& f : registry().fonts) {
        if (f->_familyName == base->_familyName && f->_bold == bold && f->_italic == italic) {
            return f;
        }
    }
    return base;
}

std::vector<qdr::Ref<Font>> Font::enumerateFonts() {
    // Returns a copy of the list, so the caller may change it or register fonts while walking
    // through it.
    return registry().fonts;
}

void Font::clearRegistry() {
    // Both containers hold references, so both must be emptied for the registry to let go of a
    // font; one still referenced elsewhere lives on.
    registry().fonts.clear();
    registry().byName.clear();
}

} // namespace platform
