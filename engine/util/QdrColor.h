#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A colour: one 32-bit ARGB integer (alpha in bits 24-31, then red, green, blue), converting freely to and
/// from that integer. Channels are read with an unsigned shift, so white is -1 and its alpha is 255.
/// Operations named set... and the property setters change the colour in place; the rest leave it alone.
class QdrColor {
public:
    struct Harmony;
    struct TriadicHarmony;

    static const QdrColor TRANSPARENT;
    static const QdrColor WHITE;
    static const QdrColor GRAY;
    static const QdrColor BLACK;
    static const QdrColor GREEN;
    static const QdrColor LIME;
    static const QdrColor YELLOW;
    static const QdrColor ORANGE;
    static const QdrColor RED;
    static const QdrColor PURPLE;
    static const QdrColor BLUE;
    static const QdrColor BROWN;
    static const QdrColor PINK;
    static const QdrColor MAGENTA;
    static const QdrColor CYAN;

    constexpr QdrColor(std::int32_t value = 0) noexcept : _value(value) {}
    // Lets literals such as 0xFFFFFFFF in without narrowing.
    constexpr QdrColor(std::uint32_t value) noexcept : _value(static_cast<std::int32_t>(value)) {}
    constexpr operator std::int32_t() const noexcept { return _value; }
    constexpr std::int32_t get_value() const noexcept { return _value; }

    // The upper-case names of the named colours.
    static const std::map<std::string, QdrColor>& colorLookup();
    // The hexadecimal form, case-insensitive; group 2 holds the 6 or 8 digits. fromString matches it with
    // a hand-written matcher of the same meaning (no allocation, no backtracking).
    static constexpr const char* COLOR_REGEX = "^(0x|#)(([A-F0-9]{2}){3,4})$";

    // Construction.
    static constexpr QdrColor fromInt(std::int32_t value) noexcept { return QdrColor(value); }
    static QdrColor fromRGB(int red, int green, int blue, int alpha = 255) noexcept;
    static QdrColor fromRGBFloat(double red, double green, double blue, double alpha = 1) noexcept;
    static QdrColor fromCMYK(double cyan, double magenta, double yellow, double black,
                             double alpha = 1) noexcept;
    static QdrColor fromHSB(double hue, double saturation, double brightness, double alpha = 1) noexcept;
    static QdrColor fromHSL(double hue, double saturation, double lightness, double alpha = 1) noexcept;
    // A hexadecimal form ("#RRGGBB", "0xAARRGGBB", ...) or a colour name, blanks around it ignored; empty
    // when the text is neither.
    static std::optional<QdrColor> fromString(std::string_view text);
    static std::vector<QdrColor> getHSBColorWheel(int alpha = 255);

    // In place; each returns the new colour.
    QdrColor setRGB(int red, int green, int blue, int alpha = 255) noexcept;
    QdrColor setRGBFloat(double red, double green, double blue, double alpha = 1) noexcept;
    QdrColor setCMYK(double cyan, double magenta, double yellow, double black, double alpha = 1) noexcept;
    QdrColor setHSB(double hue, double saturation, double brightness, double alpha) noexcept;
    QdrColor setHSL(double hue, double saturation, double lightness, double alpha) noexcept;
    // Leaves the colour unchanged when the hue falls outside the six sectors.
    QdrColor setHSChromaMatch(double hue, double chroma, double match, double alpha) noexcept;

    // Channels (0..255); setters clamp and return the value given.
    int get_red() const noexcept { return (static_cast<std::uint32_t>(_value) >> 16) & 0xFF; }
    int get_green() const noexcept { return (static_cast<std::uint32_t>(_value) >> 8) & 0xFF; }
    int get_blue() const noexcept { return static_cast<std::uint32_t>(_value) & 0xFF; }
    int get_alpha() const noexcept { return (static_cast<std::uint32_t>(_value) >> 24) & 0xFF; }
    // The colour without its alpha, 0xRRGGBB, as the display layer takes it.
    std::uint32_t get_rgb() const noexcept { return static_cast<std::uint32_t>(_value) & 0xFFFFFFu; }
    int set_red(int value) noexcept;
    int set_green(int value) noexcept;
    int set_blue(int value) noexcept;
    int set_alpha(int value) noexcept;

    double get_redFloat() const noexcept { return get_red() / 255.0; }
    double get_greenFloat() const noexcept { return get_green() / 255.0; }
    double get_blueFloat() const noexcept { return get_blue() / 255.0; }
    double get_alphaFloat() const noexcept { return get_alpha() / 255.0; }
    double set_redFloat(double value) noexcept;
    double set_greenFloat(double value) noexcept;
    double set_blueFloat(double value) noexcept;
    double set_alphaFloat(double value) noexcept;

    double get_cyan() const noexcept;
    double get_magenta() const noexcept;
    double get_yellow() const noexcept;
    double get_black() const noexcept;
    double set_cyan(double value) noexcept;
    double set_magenta(double value) noexcept;
    double set_yellow(double value) noexcept;
    double set_black(double value) noexcept;

    // Degrees in [0, 360), from atan2 (not the hexagonal hue).
    double get_hue() const noexcept;
    // (max - min) / max; not a number for black. The one saturation, used for HSL as well.
    double get_saturation() const noexcept;
    double get_brightness() const noexcept { return maxColor(); }
    double get_lightness() const noexcept { return (maxColor() + minColor()) / 2; }
    double set_hue(double value) noexcept;
    double set_saturation(double value) noexcept;
    double set_brightness(double value) noexcept;
    double set_lightness(double value) noexcept;

    // Derived colours and text forms.
    static QdrColor interpolate(QdrColor a, QdrColor b, double factor = 0.5) noexcept;
    static std::vector<QdrColor> gradient(QdrColor a, QdrColor b, int steps,
                                          const std::function<double(double)>& ease = nullptr);
    static QdrColor multiply(QdrColor lhs, QdrColor rhs) noexcept;
    static QdrColor add(QdrColor lhs, QdrColor rhs) noexcept;
    static QdrColor subtract(QdrColor lhs, QdrColor rhs) noexcept;

    QdrColor getComplementHarmony() const noexcept;
    Harmony getAnalogousHarmony(int threshold = 30) const noexcept;
    Harmony getSplitComplementHarmony(int threshold = 30) const noexcept;
    TriadicHarmony getTriadicHarmony() const noexcept;

    QdrColor to24Bit() const noexcept { return QdrColor(_value & 0xFFFFFF); }
    std::string toHexString(bool alpha = true, bool prefix = true) const;
    std::string toWebString() const;
    std::string getColorInfo() const;
    QdrColor getDarkened(double factor = 0.2) const noexcept;
    QdrColor getLightened(double factor = 0.2) const noexcept;
    QdrColor getInverted() const noexcept;
    QdrColor getThis() const noexcept { return *this; }
    void validate() const noexcept {}
    double maxColor() const noexcept;
    double minColor() const noexcept;
    static constexpr int boundChannel(int value) noexcept {
        return value > 255 ? 255 : (value < 0 ? 0 : value);
    }

private:
    std::int32_t _value;
};

/// A colour with a warmer and a colder neighbour on the colour wheel.
struct QdrColor::Harmony {
    QdrColor original;
    QdrColor warmer;
    QdrColor colder;
};

/// Three colours a third of the colour wheel apart.
struct QdrColor::TriadicHarmony {
    QdrColor color1;
    QdrColor color2;
    QdrColor color3;
};

inline constexpr QdrColor QdrColor::TRANSPARENT{0x00000000U};
inline constexpr QdrColor QdrColor::WHITE{0xFFFFFFFFU};
inline constexpr QdrColor QdrColor::GRAY{0xFF808080U};
inline constexpr QdrColor QdrColor::BLACK{0xFF000000U};
inline constexpr QdrColor QdrColor::GREEN{0xFF008000U};
inline constexpr QdrColor QdrColor::LIME{0xFF00FF00U};
inline constexpr QdrColor QdrColor::YELLOW{0xFFFFFF00U};
inline constexpr QdrColor QdrColor::ORANGE{0xFFFFA500U};
inline constexpr QdrColor QdrColor::RED{0xFFFF0000U};
inline constexpr QdrColor QdrColor::PURPLE{0xFF800080U};
inline constexpr QdrColor QdrColor::BLUE{0xFF0000FFU};
inline constexpr QdrColor QdrColor::BROWN{0xFF8B4513U};
inline constexpr QdrColor QdrColor::PINK{0xFFFFC0CBU};
inline constexpr QdrColor QdrColor::MAGENTA{0xFFFF00FFU};
inline constexpr QdrColor QdrColor::CYAN{0xFF00FFFFU};
