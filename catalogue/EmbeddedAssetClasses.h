#pragma once

#include "core/QdrClass.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qdr {

// The four kinds of embedded asset class, one per platform object they make.
enum class EmbeddedAssetKind { IMAGE, SOUND, TEXT, FONT };

// One embedded asset class: its registry name, the resource it reads and the kind of object it makes.
struct EmbeddedAssetClass {
    std::string className;    // "__ASSET__assets_images_bg_jpg" or "quadrillo.tile.GraphicAuto"
    std::string resourceName; // "__ASSET__:bitmap___ASSET__assets_images_bg_jpg"
    EmbeddedAssetKind kind = EmbeddedAssetKind::TEXT;
    std::string path; // the embedded file, from the repository root
};

// The classes that turn embedded resources into bitmaps, sounds, byte arrays and fonts: one per
// resource, derived from the resource table the build generates, registered with the class registry
// under their class names with the static "resourceName".
//
// Creating one (QdrClass::createInstance) reads the resource named by the class's "resourceName" at that
// moment and builds a new object of its kind; a missing or undecodable resource gives null.
class EmbeddedAssetClasses {
public:
    // Every resource registered with the platform's EmbeddedResources, as classes (call after the
    // resource table is registered).
    static std::vector<EmbeddedAssetClass> all();
    // Registers every class of `all` (idempotent: a name registered already keeps its descriptor).
    static void registerClasses();

    // The class name of a catalogue asset id: "__ASSET__", then the id in lower case with every "/",
    // "." and "-" replaced by "_".
    static std::string classNameForId(std::string_view id);
    // The kind's prefix followed by the dotted class name with every "." replaced by "_".
    static std::string resourceNameFor(EmbeddedAssetKind kind, std::string_view dottedClassName);
    static std::string_view prefixOf(EmbeddedAssetKind kind);

    // The registered class of a catalogue asset id, or nullptr.
    static const QdrClass* classForId(std::string_view id);
    // The encoded picture an image class of `registerClasses` would decode now (what its "resourceName"
    // names), or nullopt when `cls` is no such class or names no image resource. Creating the class gives
    // the bitmap BitmapData::fromKeptBytes gives of these bytes.
    static std::optional<std::span<const std::uint8_t>> imageBytes(const QdrClass& cls);
};

} // namespace qdr
