#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// One record of a resource table generated at build time (cmake/QdrEmbedGenerate.cmake): the bytes are
/// built into the executable with `.incbin`, the size is computed by the assembler.
struct EmbeddedRecord {
    const char* name;
    const char* path;
    const unsigned char* data;
    const unsigned long long* size;
};

/// What a look-up or the listing reports of one resource.
struct ResourceInfo {
    // The resource name, e.g. "__ASSET__:bitmap___ASSET__assets_images_bg_jpg".
    std::string_view name;
    // The embedded file's path from the repository root, e.g. "assets/images/bg.jpg".
    std::string_view path;
    std::span<const std::uint8_t> bytes;
};

/// The named resources built into the executable. Tables are registered at start-up on the main thread;
/// after that look-ups only read, so the asset loader thread may use them too.
class EmbeddedResources {
public:
    // Adds a table. Registering the same table again does nothing; a name that an earlier table holds
    // already keeps its first record (and is reported once on the trace channel, unless both records are
    // the same embedded file).
    static void registerResources(std::span<const EmbeddedRecord> records);
    // Removes a table registered before (tests use private tables).
    static void unregisterResources(std::span<const EmbeddedRecord> records);

    // A new copy of the bytes of the resource called exactly `name` (letter case counts), or nullopt.
    static std::optional<std::vector<std::uint8_t>> getBytes(std::string_view name);
    // The same bytes without copying; they live as long as the program.
    static std::optional<ResourceInfo> find(std::string_view name);
    // The resource embedded from the file at `path` (relative to the repository root), or nullopt.
    static std::optional<ResourceInfo> findByPath(std::string_view path);
    static bool exists(std::string_view name) { return find(name).has_value(); }
    // Every registered resource, in registration order.
    static std::vector<ResourceInfo> list();
    static std::size_t count();
};

} // namespace platform
