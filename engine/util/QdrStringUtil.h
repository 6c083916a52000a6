#pragma once

#include "core/QdrNum.h"
#include "core/Ref.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/util/LabelValuePair.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class QdrClass;
class QdrRefCounted;
namespace platform {
class BitmapData;
}

/// Text formatting, simple parsing and string predicates shared by the whole engine. Values become text
/// one way everywhere (toText): integers as "%d", floats as "%.15g", an absent value as "null", objects
/// through their toString.
class QdrStringUtil {
public:
    QdrStringUtil() = delete;

    // Decimals getDebugString rounds numbers to; the debugger front end sets it (3 until then).
    static std::int32_t get_debugPrecision() noexcept { return debugPrecision(); }
    static void set_debugPrecision(std::int32_t precision) noexcept { debugPrecision() = precision; }

    // "1.5s" for 0 and 1500 ticks (milliseconds).
    static std::string formatTicks(std::int32_t startTicks, std::int32_t endTicks);
    // "1:05", or "1:05.50" with hundredths; minutes are not wrapped into hours.
    static std::string formatTime(double seconds, bool showMS = false);
    // Elements joined by ", "; empty for an absent or empty list.
    template <class T> static std::string formatArray(const std::vector<T>* list) {
        std::string out;
        if (list == nullptr) {
            return out;
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (i > 0) {
                out += ", ";
            }
            out += toText((*list)[i]);
        }
        return out;
    }
    template <class T> static std::string formatArray(const std::vector<T>& list) {
        return formatArray(&list);
    }
    // The map's keys, in its iteration order, joined by ", " (the values are not shown).
    template <class Map> static std::string formatStringMap(const Map& map) {
        std::string out;
        for (const auto& entry : map) {
            out += entry.first;
            out += ", ";
        }
        if (out.size() >= 2) {
            out.resize(out.size() - 2);
        }
        return out;
    }
    // "1,234,567.89", or "1.234.567,89" not in English style. The cents are floored.
    static std::string formatMoney(double amount, bool showDecimal = true, bool englishStyle = true);
    // "1.5kB": the largest unit up to PB that keeps the value at least 1, rounded to precision decimals.
    static std::string formatBytes(double bytes, std::int32_t precision = 2);
    static std::string filterDigits(std::string_view input);
    static std::string htmlFormat(std::string_view text, std::int32_t size = 12,
                                  std::string_view color = "FFFFFF", bool bold = false, bool italic = false,
                                  bool underlined = false);
    // The registered dotted name, only its last part when simple; absent for unregistered classes.
    static std::optional<std::string> getClassName(const QdrClass* type, bool simple = false);
    static std::optional<std::string> getClassName(const QdrRefCounted* object, bool simple = false);
    template <class T>
    static std::optional<std::string> getClassName(const qdr::Ref<T>& object, bool simple = false) {
        return getClassName(static_cast<const QdrRefCounted*>(object.get()), simple);
    }
    template <class A, class B>
    static bool sameClassName(const A& first, const B& second, bool simple = true) {
        return getClassName(first, simple) == getClassName(second, simple);
    }
    // The last two labels of the host, in lower case ("example.com" for "https://www.Example.com/x"); a
    // scheme is required; "local" when there is none.
    static std::string getDomain(std::string_view url);
    // Comma-separated numbers; absent for absent or empty text. An unreadable piece gives 0 (ints, with
    // "0x" pieces read as hexadecimal) or NaN (floats, read as strtod does).
    static std::optional<std::vector<std::int32_t>> toIntArray(std::optional<std::string_view> text);
    static std::optional<std::vector<double>> toFloatArray(std::optional<std::string_view> text);
    // One piece as toIntArray and toFloatArray read it.
    static std::int32_t parseInt(std::string_view piece);
    static double parseFloat(std::string_view piece);
    // Rows of width values; with invert 0 and 1 swap. Empty text for a width below 1.
    static std::string arrayToCSV(const std::vector<std::int32_t>& data, std::int32_t width,
                                  bool invert = false);
    // One value per pixel (scale x scale per pixel when scale is 2 or more), rows top to bottom: with a
    // colour map the index of the pixel's 24-bit colour in it (-1 when absent; the map's entries are masked
    // to 24 bits in place), else 1 for black and 0 otherwise (swapped with invert). Empty text for no
    // bitmap or one whose enlargement would exceed the bitmap size limits.
    static std::string bitmapToCSV(const platform::BitmapData* bitmap, bool invert = false,
                                   std::int32_t scale = 1, std::vector<std::int32_t>* colorMap = nullptr);
    template <class B>
    static std::string bitmapToCSV(const qdr::Ref<B>& bitmap, bool invert = false, std::int32_t scale = 1,
                                   std::vector<std::int32_t>* colorMap = nullptr) {
        return bitmapToCSV(static_cast<const platform::BitmapData*>(bitmap.get()), invert, scale, colorMap);
    }
    // bitmapToCSV of an image asset (fetched without caching it) or of a new instance of an image class (a
    // BitmapData or a Bitmap class); empty text when there is no such asset or the class gives no bitmap.
    static std::string imageToCSV(const std::string& assetId, bool invert = false, std::int32_t scale = 1,
                                  std::vector<std::int32_t>* colorMap = nullptr);
    static std::string imageToCSV(const QdrClass* imageClass, bool invert = false, std::int32_t scale = 1,
                                  std::vector<std::int32_t>* colorMap = nullptr);
    // "(label: value | ...)", numbers rounded to the debug precision. The pairs go back to their pool and
    // must not be used afterwards.
    static std::string getDebugString(const std::vector<qdr::Ref<qdr::LabelValuePair>>& labelValuePairs);
    static bool contains(std::string_view s, std::string_view part) {
        return s.find(part) != std::string_view::npos;
    }
    // Every occurrence of part removed.
    static std::string remove(std::string_view s, std::string_view part);
    // An index outside 0..length is clamped into it.
    static std::string insert(std::string_view s, std::string_view insertion, std::int32_t index);
    // In place, ignoring ASCII letter case; returns the list.
    static std::vector<std::string>& sortAlphabetically(std::vector<std::string>& list);
    static bool isNullOrEmpty(std::optional<std::string_view> s) { return !s || s->empty(); }

    // The engine's text of a value.
    static std::string toText(const qdr::LabelValuePair::Value& value);
    template <class T> static std::string toText(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            return value ? "true" : "false";
        } else if constexpr (std::is_integral_v<T>) {
            return qdr::intToText(static_cast<std::int64_t>(value));
        } else if constexpr (std::is_floating_point_v<T>) {
            return qdr::floatToText(static_cast<double>(value));
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string(std::string_view(value));
        } else if constexpr (requires {
                                 value.has_value();
                                 *value;
                             }) {
            return value.has_value() ? toText(*value) : std::string(qdr::kNullText);
        } else if constexpr (requires {
                                 value.get();
                                 value->toString();
                             }) {
            return value ? std::string(value->toString()) : std::string(qdr::kNullText);
        } else if constexpr (requires { value.toString(); }) {
            return std::string(value.toString());
        } else {
            static_assert(std::is_convertible_v<const T&, std::int32_t>, "no text form for this type");
            return qdr::intToText(static_cast<std::int32_t>(value));
        }
    }

private:
    static std::int32_t& debugPrecision() noexcept { return debugPrecisionSlot.value; }
    static QdrStaticSlot<std::int32_t> debugPrecisionSlot;
};
