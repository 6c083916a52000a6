#pragma once

#include "core/QdrClass.h"
#include "core/Ref.h"
#include "platform/core/DecodeError.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;

namespace platform {

/// Horizontal metrics of one glyph at one pixel size, in pixels.
struct GlyphMetrics {
    std::uint32_t glyphIndex = 0;
    double advance = 0;
};

/// A TrueType font loaded from bytes through FreeType. Fonts are found by name through the registry:
/// each registered font answers to its family name and to its full name.
class Font : public QdrRefCounted {
public:
    Font();
    ~Font() override;

    // A font known only by its family name (a device font): no glyphs, nothing is read.
    void construct(std::string name = "");

    static const QdrClass& qdrClass();
    const QdrClass* get_qdrClass() const override { return &qdrClass(); }

    // Parses `bytes`; null when they are not a usable font, with the reason in `error` when given, else
    // warned once.
    static qdr::Ref<Font> fromBytes(std::vector<std::uint8_t> bytes,
                                    std::optional<DecodeError>* error = nullptr);

    // Family name, e.g. "Pixel" or "Debug Sans".
    const std::string& get_fontName() const { return _familyName; }
    // "regular", "bold", "italic" or "boldItalic".
    const std::string& get_fontStyle() const { return _style; }
    const std::string& get_fullName() const { return _fullName; }
    // "embedded" for a font read from bytes, "device" for one known only by name.
    std::string get_fontType() const { return _face ? "embedded" : "device"; }
    bool isBold() const { return _bold; }
    bool isItalic() const { return _italic; }
    int get_unitsPerEm() const;
    int get_numGlyphs() const;

    // Metrics at a pixel size (the em size in pixels).
    double ascent(double size) const;
    double descent(double size) const; // positive, below the baseline
    double lineGap(double size) const;
    GlyphMetrics glyph(char32_t c, double size) const;
    bool hasGlyph(char32_t c) const;
    double kerning(std::uint32_t left, std::uint32_t right, double size) const;

    // The FreeType face, for the glyph rasteriser (main thread only).
    FT_FaceRec_* face() const { return _face.get(); }

    // Registry. A later font with the same name replaces the earlier one.
    static void registerFont(const qdr::Ref<Font>& font);
    static qdr::Ref<Font> find(const std::string& name);
    // The face of `name`'s family with that style, else the face `name` itself names (styled later by
    // synthesis).
    static qdr::Ref<Font> find(const std::string& name, bool bold, bool italic);
    static std::vector<qdr::Ref<Font>> enumerateFonts();
    static void clearRegistry();

private:
    struct FaceDeleter {
        void operator()(FT_FaceRec_* f) const;
    };

    std::vector<std::uint8_t> _bytes; // FreeType reads from these for the face's lifetime
    std::unique_ptr<FT_FaceRec_, FaceDeleter> _face;
    std::string _familyName;
    std::string _style;
    std::string _fullName;
    bool _bold = false;
    bool _italic = false;
    mutable std::unordered_map<std::uint64_t, GlyphMetrics> _advanceCache;
};

} // namespace platform
