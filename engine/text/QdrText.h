#pragma once

#include "core/Ref.h"
#include "engine/QdrSprite.h"
#include "engine/math/QdrPoint.h"
#include "engine/text/QdrTextBorderStyle.h"
#include "engine/text/QdrTextFormat.h"
#include "engine/text/QdrTextFormatMarkerPair.h"
#include "engine/text/QdrTextFormatRange.h"
#include "engine/util/QdrColor.h"
#include "platform/display/BitmapData.h"
#include "platform/geom/ColorTransform.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QdrAtlas;

/// A sprite that shows a text: it renders an off-screen text field, with its formats, ranges and border,
/// into a bitmap graphic of its own and is drawn like any sprite. Setters only mark the graphic stale; the
/// next draw, measurement, frame calculation or atlas stamp renders it once.
///
/// The bitmap is reused (cleared and redrawn) while the measured size stays; a new size makes a new graphic
/// under a fresh "text" key, and the superseded one leaves the cache. The text takes its colour from the
/// formats: the sprite's `color` is remembered but never tints the rendering again.
class QdrText : public QdrSprite {
public:
    // Pixels added below the text height when the graphic is sized.
    static constexpr std::int32_t VERTICAL_GUTTER = 4;

    QdrText();
    ~QdrText() override;
    // A null or empty text shows as one space in the field (so the graphic has one line's height) while
    // `text` reads back empty. A field width of 0 or less sizes the field to the text without wrapping.
    void construct(double x_ = 0, double y_ = 0, double fieldWidth_ = 0,
                   const std::optional<std::string>& text_ = std::nullopt, std::int32_t size_ = 8,
                   bool embedded = true);

    const QdrClass* get_qdrClass() const override;

    // The off-screen field that is rendered; null after destroy.
    qdr::Ref<platform::TextField> textField;
    // Direction of the SHADOW border, in units of borderSize.
    qdr::Ref<QdrPoint> shadowOffset;

    // Sprite behaviour.
    void destroy() override;
    void draw() override;
    double get_width() override;
    double get_height() override;
    void drawFrame(bool force = false) override;
    void updateColorTransform() override;
    void calcFrame(bool runOnCpp = false) override;
    std::int32_t set_color(std::int32_t value) override;
    qdr::Ref<QdrGraphic> set_graphic(const qdr::Ref<QdrGraphic>& value) override;
    qdr::Ref<QdrFramesCollection> set_frames(const qdr::Ref<QdrFramesCollection>& value) override;

    // Renders the text if stale and packs it into the atlas, then shows the packed copy. False (and the
    // frames kept) when the atlas has no room or the graphic has no key.
    virtual bool stampOnAtlas(QdrAtlas& atlas);

    // Formats of character ranges; each returns the sprite itself.
    // Turns the text between pairs of markers into ranges of the rules' formats and shows the text
    // without the markers of any rule. Each range covers the shown characters between its markers, so it
    // lies inside the shown text (an open block ends at -1). An empty rule list changes nothing.
    virtual QdrText& applyMarkup(const std::string& input,
                                 const std::vector<qdr::Ref<QdrTextFormatMarkerPair>>& rules);
    virtual QdrText& addFormat(const qdr::Ref<QdrTextFormat>& format, std::int32_t start = -1,
                               std::int32_t end = -1);
    // Removes every range of that format; with both ends given, only those overlapping [start, end].
    virtual QdrText& removeFormat(const qdr::Ref<QdrTextFormat>& format,
                                  std::optional<std::int32_t> start = std::nullopt,
                                  std::optional<std::int32_t> end = std::nullopt);
    virtual QdrText& clearFormats();
    // Resets the border size and quality to 1; a null style is NONE.
    virtual QdrText& setFormat(const std::optional<std::string>& font = std::nullopt, std::int32_t size_ = 8,
                               QdrColor color_ = 0xFFFFFFFFu,
                               const std::optional<std::string>& alignment = std::nullopt,
                               std::optional<QdrTextBorderStyle> style = std::nullopt,
                               QdrColor borderColor_ = 0, bool embedded = true);
    virtual QdrText& setBorderStyle(std::optional<QdrTextBorderStyle> style, QdrColor color_ = 0,
                                    double thickness = 1, double quality = 1);

    // Properties. Setters return the value they were given unless said otherwise.
    const std::string& get_text() const { return text; }
    virtual const std::string& set_text(const std::string& value);
    virtual std::int32_t get_size() const;
    virtual std::int32_t set_size(std::int32_t value);
    virtual const std::optional<std::string>& get_font() const { return _font; }
    // An id of a font asset resolves to that font's name; any other name is taken as a family name; none
    // selects the default font. Returns the name in use.
    virtual std::optional<std::string> set_font(const std::optional<std::string>& value);
    // Reading it switches the field to embedded fonts (and yields true).
    virtual bool get_embedded();
    virtual std::optional<std::string> get_systemFont() const;
    virtual std::optional<std::string> set_systemFont(const std::optional<std::string>& value);
    virtual bool get_bold() const;
    virtual bool set_bold(bool value);
    virtual bool get_italic() const;
    virtual bool set_italic(bool value);
    virtual bool get_wordWrap() const;
    virtual bool set_wordWrap(bool value);
    virtual std::string get_alignment() const;
    virtual std::optional<std::string> set_alignment(const std::optional<std::string>& value);
    virtual double get_fieldWidth() const;
    virtual double set_fieldWidth(double value);
    virtual bool get_autoSize() const;
    virtual bool set_autoSize(bool value);
    std::optional<QdrTextBorderStyle> get_borderStyle() const { return borderStyle; }
    virtual std::optional<QdrTextBorderStyle> set_borderStyle(std::optional<QdrTextBorderStyle> value);
    QdrColor get_borderColor() const { return borderColor; }
    virtual QdrColor set_borderColor(QdrColor value);
    double get_borderSize() const { return borderSize; }
    virtual double set_borderSize(double value);
    double get_borderQuality() const { return borderQuality; }
    // Clamped to [0, 1]; returns the stored value.
    virtual double set_borderQuality(double value);

    // Whether the graphic is stale (for tests and the debugger).
    bool get_regen() const { return _regen; }
    const std::vector<qdr::Ref<QdrTextFormatRange>>& get_formatRanges() const { return _formatRanges; }
    const qdr::Ref<platform::BitmapData>& get_borderPixels() const { return _borderPixels; }

    // Rendering steps.
    virtual void regenGraphic();
    virtual void drawTextFieldTo(platform::BitmapData& bitmap);
    virtual void applyBorderStyle();
    virtual void applyBorderTransparency();
    virtual void copyTextWithOffset(double dx, double dy);
    virtual void applyFormats(platform::TextFormat& target, bool useBorderColor = false);
    virtual void copyTextFormat(const platform::TextFormat& source, platform::TextFormat& target,
                                bool withAlignment = true);
    virtual std::optional<platform::TextFormat> dtfCopy();
    virtual void updateDefaultFormat();

protected:
    std::string text;
    std::optional<QdrTextBorderStyle> borderStyle = QdrTextBorderStyle::NONE;
    QdrColor borderColor = 0;
    double borderSize = 1;
    double borderQuality = 1;

    std::optional<platform::TextFormat> _defaultFormat;
    std::optional<platform::TextFormat> _formatAdjusted;
    std::vector<qdr::Ref<QdrTextFormatRange>> _formatRanges;
    std::optional<std::string> _font;
    bool _regen = true;
    // The frames shown are a packed copy in an atlas, not the text's own graphic.
    bool _onAtlas = false;
    qdr::Ref<platform::BitmapData> _borderPixels;
    std::optional<platform::ColorTransform> _borderColorTransform;
    bool _hasBorderAlpha = false;

private:
    bool hasBorder() const { return borderStyle != QdrTextBorderStyle::NONE; }
};
