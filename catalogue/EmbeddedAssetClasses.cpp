/*
 * Turns the platform's embedded resource table into registered classes that build bitmaps, sounds,
 * byte arrays and fonts. A resource's name prefix decides its kind, its path gives the class name,
 * and registration stores the resource name as a static on the class. Creation goes back through
 * that static to the table, so the bytes are looked up when an object is made, not when its class
 * is registered. Lookups by asset id and for image bytes go through the class registry, so they
 * find these classes only after registerClasses has run.
 */
#include "catalogue/EmbeddedAssetClasses.h"

#include "platform/assets/EmbeddedResources.h"
#include "platform/display/BitmapData.h"
#include "platform/media/Sound.h"
#include "platform/text/Font.h"
#include "platform/utils/ByteArray.h"

#include <cctype>
#include <optional>
#include <span>

namespace {

constexpr std::string_view kImagePrefix = "__ASSET__:bitmap_";
constexpr std::string_view kSoundPrefix = "__ASSET__:sound_";
constexpr std::string_view kTextPrefix = "__ASSET__:file_";
constexpr std::string_view kFontPrefix = "PLATFORM_font_";

// No prefix is the start of another, so at most one kind matches and the order tried does not
// matter. A name with none of them gives nullopt, and all() leaves that resource out.
std::optional<qdr::EmbeddedAssetKind> kindOfResource(std::string_view name) {
    for (qdr::EmbeddedAssetKind k : {qdr::EmbeddedAssetKind::IMAGE, qdr::EmbeddedAssetKind::SOUND,
                                     qdr::EmbeddedAssetKind::TEXT, qdr::EmbeddedAssetKind::FONT}) {
        if (name.starts_with(qdr::EmbeddedAssetClasses::prefixOf(k))) {
            return k;
        }
    }
    return std::nullopt;
}

// The engine's own resources sit at their class's package path ("quadrillo/tile/GraphicAuto.png"); the
// class name is that path without its extension, dotted.
std::string engineClassName(std::string_view path) {
    // The extension goes before the slashes become dots; otherwise a path without one would lose
    // its last component. With no dot, rfind gives npos and the whole path is kept.
    std::string s(path.substr(0, path.rfind('.')));
    for (char& c : s) {
        if (c == '/') {
            c = '.';
        }
    }
    return s;
}

// Gives a view of the resource, not a copy; nullopt when the static is absent or not a string, or
// when the table has no resource of that name.
std::optional<std::span<const std::uint8_t>> resourceBytes(const QdrClass& cls) {
    std::optional<QdrClass::Value> name = cls.getStatic("resourceName");
    // s points into name, so name has to stay alive for as long as s is used.
    const std::string* s = name ? std::get_if<std::string>(&*name) : nullptr;
    if (!s) {
        return std::nullopt;
    }
    std::optional<platform::ResourceInfo> info = platform::EmbeddedResources::find(*s);
    if (!info) {
        return std::nullopt;
    }
    return info->bytes;
}

// imageBytes compares this pointer with a class's superclass, so a kind must yield the same
// descriptor on each call.
const QdrClass* baseOf(qdr::EmbeddedAssetKind kind) {
    switch (kind) {
    case qdr::EmbeddedAssetKind::IMAGE:
        return &QdrClass::define<platform::BitmapData>("platform.display.BitmapData");
    case qdr::EmbeddedAssetKind::SOUND:
        return &QdrClass::define<platform::Sound>("platform.media.Sound");
    case qdr::EmbeddedAssetKind::TEXT:
        return &platform::ByteArray::qdrClass();
    case qdr::EmbeddedAssetKind::FONT:
        return &platform::Font::qdrClass();
    }
    return nullptr;
}

// The constructor arguments of every kind are accepted and, as the kinds define, left without effect
// on what is loaded: the resource decides the picture's size, the sound, the bytes and the font.
qdr::Ref<QdrRefCounted> create(qdr::EmbeddedAssetKind kind, const QdrClass& cls,
                               const QdrClass::Args& /*args*/) {
    std::optional<std::span<const std::uint8_t>> bytes = resourceBytes(cls);
    switch (kind) {
    case qdr::EmbeddedAssetKind::IMAGE:
        if (!bytes) {
            return nullptr;
        }
        // The resource lies in the program: the bitmap may free its pixels and decode them from it again.
        return qdr::Ref<QdrRefCounted>(platform::BitmapData::fromKeptBytes(*bytes));
    case qdr::EmbeddedAssetKind::SOUND:
        if (!bytes) {
            return nullptr;
        }
        // Like the pictures: long music streams from the resource itself rather than a copy.
        return qdr::Ref<QdrRefCounted>(platform::Sound::fromKeptBytes(*bytes));
    case qdr::EmbeddedAssetKind::TEXT:
        // Each instance holds its own copy, so writing into one touches no other.
        return qdr::Ref<QdrRefCounted>(bytes ? platform::ByteArray::fromBytes(*bytes)
                                             : qdr::make<platform::ByteArray>());
    case qdr::EmbeddedAssetKind::FONT:
        if (!bytes) {
            return nullptr;
        }
        // The font receives its own vector of the bytes, unlike the bitmap and sound, which are
        // built from the resource's span.
        return qdr::Ref<QdrRefCounted>(
            platform::Font::fromBytes(std::vector<std::uint8_t>(bytes->begin(), bytes->end())));
    }
    return nullptr;
}

} // namespace

namespace qdr {

std::string_view EmbeddedAssetClasses::prefixOf(EmbeddedAssetKind kind) {
    switch (kind) {
    case EmbeddedAssetKind::IMAGE:
        return kImagePrefix;
    case EmbeddedAssetKind::SOUND:
        return kSoundPrefix;
    case EmbeddedAssetKind::TEXT:
        return kTextPrefix;
    case EmbeddedAssetKind::FONT:
        return kFontPrefix;
    }
    return kTextPrefix;
}

// For example, "assets/images/bg.jpg" becomes "__ASSET__assets_images_bg_jpg". The mapping is not
// reversible: ids that differ only in case or in which of the three separators they use share one
// class name.
std::string EmbeddedAssetClasses::classNameForId(std::string_view id) {
    std::string out = "__ASSET__";
    out.reserve(out.size() + id.size());
    for (char c : id) {
        if (c == '/' || c == '.' || c == '-') {
            out += '_';
        } else {
            // The cast keeps bytes above 127 from reaching tolower as negative values, which is
            // undefined behaviour.
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

std::string EmbeddedAssetClasses::resourceNameFor(EmbeddedAssetKind kind, std::string_view dottedClassName) {
    std::string out(prefixOf(kind));
    for (char c : dottedClassName) {
        out += c == '.' ? '_' : c;
    }
    return out;
}

std::vector<EmbeddedAssetClass> EmbeddedAssetClasses::all() {
    std::vector<EmbeddedAssetClass> out;
    for (const platform::ResourceInfo& r : platform::EmbeddedResources::list()) {
        std::optional<EmbeddedAssetKind> kind = kindOfResource(r.name);
        if (!kind) {
            continue;
        }
        EmbeddedAssetClass c;
        c.kind = *kind;
        c.path = std::string(r.path);
        // A catalogue class's resource is named after the class itself; an engine class's after its
        // package path.
        std::string catalogueName = classNameForId(r.path);
        // For "quadrillo/tile/GraphicAuto.png" the catalogue name is
        // "__ASSET__quadrillo_tile_graphicauto_png", which does not rebuild a resource name ending
        // in "quadrillo_tile_GraphicAuto", so the engine form is used.
        if (resourceNameFor(*kind, catalogueName) == r.name) {
            c.className = std::move(catalogueName);
        } else {
            c.className = engineClassName(r.path);
        }
        c.resourceName = std::string(r.name);
        out.push_back(std::move(c));
    }
    return out;
}

void EmbeddedAssetClasses::registerClasses() {
    for (EmbeddedAssetClass& c : all()) {
        const EmbeddedAssetKind kind = c.kind;
        // The factory captures only the kind, by value, because c dies with the loop's vector; the
        // resource name reaches create through the class's static.
        QdrClass::defineNamed(
            c.className, baseOf(kind),
            [kind](const QdrClass& cls, const QdrClass::Args& args) { return create(kind, cls, args); },
            {{"resourceName", QdrClass::Value(c.resourceName)}});
    }
}

const QdrClass* EmbeddedAssetClasses::classForId(std::string_view id) {
    // The name looked up has no dots, so a dotted engine class is never found this way.
    return QdrClass::find(classNameForId(id));
}

std::optional<std::span<const std::uint8_t>> EmbeddedAssetClasses::imageBytes(const QdrClass& cls) {
    // The second test rejects a descriptor that is not the one the registry holds under its name.
    if (cls.get_superClass() != baseOf(EmbeddedAssetKind::IMAGE) || QdrClass::find(cls.get_name()) != &cls) {
        return std::nullopt;
    }
    std::optional<QdrClass::Value> name = cls.getStatic("resourceName");
    const std::string* s = name ? std::get_if<std::string>(&*name) : nullptr;
    // A nullopt kind compares unequal to IMAGE, so a name with an unknown prefix is refused along
    // with those of other kinds.
    if (!s || kindOfResource(*s) != EmbeddedAssetKind::IMAGE) {
        return std::nullopt;
    }
    return resourceBytes(cls);
}

} // namespace qdr
