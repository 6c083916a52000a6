// Fuzz target: the asset manifest, read from a file holding the input. The embedded table never changes
// (its ids keep their classes and kinds); a manifest that is not an array of complete records is
// reported by exactly one warning, the records before the fault staying read; one that is, adds every
// record whose id the table lacks, with its path and kind as written (the last of equal ids winning).
#include "catalogue/DefaultAssetLibrary.h"
#include "platform/assets/AssetType.h"
#include "tools/fuzz/FuzzCheck.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

qdr::DefaultAssetLibrary& library() {
    static qdr::Ref<qdr::DefaultAssetLibrary> lib = [] {
        fuzz::takeTraces();
        return qdr::make<qdr::DefaultAssetLibrary>();
    }();
    return *lib;
}

std::string manifestFile() {
    static const std::string file = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "qdr-fuzz-manifest-XXXXXX").string();
        fuzz::check(::mkdtemp(dir.data()) != nullptr, "a directory for the manifest");
        return dir + "/manifest";
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qdr::DefaultAssetLibrary& lib = library();
    const auto classes = lib.className;
    const auto paths = lib.path;
    const auto types = lib.type;
    const std::string file = manifestFile();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    fuzz::takeTraces();

    lib.loadManifest(file);
    const int warnings = fuzz::takeTraces();
    fuzz::check(warnings <= 1, "at most one warning per manifest");
    fuzz::check(lib.className == classes, "the table's classes stay");
    for (const auto& [id, cls] : classes) {
        fuzz::check(lib.type.at(id) == types.at(id), "the table's kinds stay", id);
        fuzz::check(lib.path.contains(id) == paths.contains(id) &&
                        (!paths.contains(id) || lib.path.at(id) == paths.at(id)),
                    "the table's paths stay", id);
    }
    // What was added comes from the input's records.
    const nlohmann::json records =
        nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
    for (const auto& [id, where] : lib.path) {
        if (classes.contains(id)) {
            continue;
        }
        bool found = false;
        if (records.is_array()) {
            for (const nlohmann::json& r : records) {
                found =
                    found || (r.is_object() && r.contains("id") && r["id"] == id && r.contains("path") &&
                              r["path"] == where && r.contains("type") && r["type"].is_string() &&
                              platform::assetTypeFromName(r["type"].get<std::string>()) == lib.type.at(id));
            }
        }
        fuzz::check(found, "an added asset is a record of the manifest", id);
    }
    if (warnings == 0 && records.is_array()) {
        std::map<std::string, std::pair<std::string, platform::AssetType>> want;
        for (const nlohmann::json& r : records) {
            const std::string id = r["id"];
            if (!classes.contains(id)) {
                want[id] = {r["path"], *platform::assetTypeFromName(r["type"].get<std::string>())};
            }
        }
        for (const auto& [id, entry] : want) {
            fuzz::check(lib.path.contains(id) && lib.path.at(id) == entry.first &&
                            lib.type.at(id) == entry.second,
                        "every record of a good manifest is read", id);
        }
    }
    // The next input starts from the table alone.
    lib.path = paths;
    lib.type = types;
    return 0;
}
