/*
 * Looks up pictures and sounds, turns the different forms of a bitmap source into a bitmap and a
 * key, and draws the logo. Lookups by id first pass through known, so a missing asset gives null
 * and a warning instead of a failed load. The ids already reported are remembered in a slot shared
 * by pictures and sounds.
 */
#include "engine/system/QdrAssets.h"

#include "core/QdrClass.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "platform/assets/Assets.h"
#include "platform/core/Trace.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/media/Sound.h"
#include "platform/utils/ByteArray.h"

#include <cstdint>
#include <initializer_list>
#include <set>
#include <utility>

QDR_STATE_SLOT QdrStaticSlot<std::string> QdrAssets::fontDefaultSlot{
    "QdrAssets::FONT_DEFAULT", [] { return std::string("Pixel Small"); }};
QDR_STATE_SLOT QdrStaticSlot<std::string> QdrAssets::fontDebuggerSlot{
    "QdrAssets::FONT_DEBUGGER", [] { return std::string("Debug Sans"); }};

namespace {

// The ids already told missing, so a getter asked every frame for one warns once.
QDR_STATE_SLOT QdrStaticSlot<std::set<std::string>> unknownIds{"QdrAssets::unknownIds"};

// True as soon as the id exists as one of the kinds; what only words the warning.
bool known(const std::string& id, std::initializer_list<platform::AssetType> kinds, const char* what) {
    for (platform::AssetType kind : kinds) {
        if (platform::Assets::exists(id, kind)) {
            return true;
        }
    }
    // insert reports true only for an id not yet in the set. Since the set ignores the kind, an id
    // reported as a picture is not reported again as a sound.
    if (unknownIds.value.insert(id).second) {
        platform::PosInfos info = platform::PosInfos::here();
        info.className = "quadrillo.system.QdrAssets";
        platform::Trace::warn("There is no " + std::string(what) + " with the asset id \"" + id + "\"", info);
    }
    return false;
}

} // namespace

// The first vertex moves the pen and the rest draw lines. The outline is not closed here, so
// drawLogo repeats the first vertex at the end of each list.
void QdrAssets::fillPolygon(platform::Graphics& g, std::uint32_t color,
                            std::initializer_list<std::pair<double, double>> vertices) {
    g.beginFill(color);
    bool first = true;
    for (const auto& [x, y] : vertices) {
        if (first) {
            g.moveTo(x, y);
            first = false;
        } else {
            g.lineTo(x, y);
        }
    }
    g.endFill();
}

// The shapes lie on a grid from 0 to 100 on both axes: a centre diamond with its tips cut one unit
// wide, and four corner pieces that share its slanted edges.
void QdrAssets::drawLogo(platform::Graphics& g) {
    fillPolygon(g, 0x00B922,
                {{50, 13}, {51, 13}, {87, 50}, {87, 51}, {51, 87}, {50, 87}, {13, 51}, {13, 50}, {50, 13}});
    fillPolygon(g, 0xFFC132, {{0, 0}, {25, 0}, {50, 13}, {13, 50}, {0, 25}, {0, 0}});
    fillPolygon(g, 0xF5274E, {{100, 0}, {75, 0}, {51, 13}, {87, 50}, {100, 25}, {100, 0}});
    fillPolygon(g, 0x3641FF, {{0, 100}, {25, 100}, {50, 87}, {13, 51}, {0, 75}, {0, 100}});
    fillPolygon(g, 0x04CDFB, {{100, 100}, {75, 100}, {51, 87}, {87, 51}, {100, 75}, {100, 100}});
}

bool QdrAssets::knownPicture(const std::string& id) {
    return known(id, {platform::AssetType::IMAGE}, "picture");
}

bool QdrAssets::knownSound(const std::string& id) {
    return known(id, {platform::AssetType::SOUND, platform::AssetType::MUSIC}, "sound");
}

qdr::Ref<platform::BitmapData> QdrAssets::getBitmapData(const std::string& id) {
    return knownPicture(id) ? platform::Assets::getBitmapData(id, false) : nullptr;
}

qdr::Ref<platform::BitmapData> QdrAssets::getBitmapFromClass(const QdrClass* source) {
    if (!source) {
        return nullptr;
    }
    return qdr::refCast<platform::BitmapData>(source->createInstance(QdrClass::Args{0, 0}));
}

qdr::Ref<platform::BitmapData> QdrAssets::resolveBitmapData(const QdrBitmapSource& graphic) {
    if (const auto* bitmap = std::get_if<qdr::Ref<platform::BitmapData>>(&graphic)) {
        // Hands out another reference to the same bitmap, not a copy of its pixels.
        return *bitmap;
    }
    if (const auto* cls = std::get_if<const QdrClass*>(&graphic)) {
        return getBitmapFromClass(*cls);
    }
    if (const auto* id = std::get_if<std::string>(&graphic)) {
        return getBitmapData(*id);
    }
    return nullptr;
}

std::optional<std::string> QdrAssets::resolveKey(const QdrBitmapSource& graphic,
                                                 const std::optional<std::string>& key) {
    // An explicit key wins, even an empty one. Otherwise a class gives its name and an id gives
    // itself, while a bitmap has nothing to be named by and gives no key.
    if (key) {
        return key;
    }
    if (const auto* cls = std::get_if<const QdrClass*>(&graphic)) {
        return *cls ? std::optional<std::string>((*cls)->get_name()) : std::nullopt;
    }
    if (const auto* id = std::get_if<std::string>(&graphic)) {
        return *id;
    }
    return std::nullopt;
}

qdr::Ref<platform::Sound> QdrAssets::getSound(const std::string& id) {
    // Callers leave out the extension: "jump" is looked up, and reported when missing, as
    // "jump.ogg".
    const std::string file = id + ".ogg";
    return knownSound(file) ? platform::Assets::getSound(file) : nullptr;
}

qdr::Ref<QdrAtlasFrames> QdrAssets::getVirtualInputFrames() {
    // The catalogue registers the embedded classes by name; the engine does not see it otherwise.
    qdr::Ref<QdrGraphic> graphic =
        QdrGraphic::fromClass(QdrClass::find("quadrillo.system.GraphicVirtualInput"));
    const QdrClass* dataClass = QdrClass::find("quadrillo.system.VirtualInputData");
    qdr::Ref<platform::ByteArray> data =
        dataClass ? qdr::refCast<platform::ByteArray>(dataClass->createInstance()) : nullptr;
    // The frames need both the picture and the text describing them, so either one missing gives
    // null.
    if (!graphic || !data) {
        return nullptr;
    }
    return QdrAtlasFrames::fromSpriteSheetPacker(graphic, data->toString());
}
