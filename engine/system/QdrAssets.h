#pragma once

#include "core/Ref.h"
#include "engine/system/QdrStaticSlot.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <variant>

class QdrAtlasFrames;
class QdrClass;
namespace platform {
class BitmapData;
class Graphics;
class Sound;
} // namespace platform

// Where a bitmap can come from: a bitmap, a class whose instances are bitmaps, or an asset id.
// monostate is no source.
using QdrBitmapSource =
    std::variant<std::monostate, qdr::Ref<platform::BitmapData>, const QdrClass*, std::string>;

/// The engine's built-in resources: the two font names, the logo drawing, and the look-ups that turn a
/// bitmap source into a bitmap or a cache key and an id into a sound.
class QdrAssets {
public:
    QdrAssets() = delete;

    // Full font names of the embedded fonts (assignable).
    static QdrStaticSlot<std::string> fontDefaultSlot;
    static QdrStaticSlot<std::string> fontDebuggerSlot;
    static constexpr std::string& FONT_DEFAULT = fontDefaultSlot.value;
    static constexpr std::string& FONT_DEBUGGER = fontDebuggerSlot.value;

    // The five coloured logo parts in a 100 x 100 square from the origin.
    static void drawLogo(platform::Graphics& graphics);
    // Whether `id` names a picture (an image asset); when it does not, one warning names the id, once per id
    // until the engine's next reset, so that a mistyped id shows. Every engine getter of a picture by id
    // asks.
    static bool knownPicture(const std::string& id);
    // The same for a sound (a sound or music asset).
    static bool knownSound(const std::string& id);
    // A fresh bitmap of the picture `id`, or null (with knownPicture's warning) when there is none.
    static qdr::Ref<platform::BitmapData> getBitmapData(const std::string& id);
    // An instance of the class made with width and height 0, or null when it is not a bitmap.
    static qdr::Ref<platform::BitmapData> getBitmapFromClass(const QdrClass* source);
    static qdr::Ref<platform::BitmapData> resolveBitmapData(const QdrBitmapSource& graphic);
    // The key given, else the class's dotted name or the id; null for a bitmap or no source.
    static std::optional<std::string> resolveKey(const QdrBitmapSource& graphic,
                                                 const std::optional<std::string>& key = std::nullopt);
    // The sound of `id` + ".ogg" from the asset layer, or null (with knownSound's warning).
    static qdr::Ref<platform::Sound> getSound(const std::string& id);
    // One filled polygon of the logo: the vertices in order, closed by the fill.
    static void fillPolygon(platform::Graphics& graphics, std::uint32_t color,
                            std::initializer_list<std::pair<double, double>> vertices);
    // The eleven frames of the on-screen game pad graphic, from the embedded classes
    // quadrillo.system.GraphicVirtualInput and quadrillo.system.VirtualInputData; null without them.
    static qdr::Ref<QdrAtlasFrames> getVirtualInputFrames();
};
