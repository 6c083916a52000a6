#pragma once

#include "platform/assets/AssetLibrary.h"

#include <string>

// An asset library over a directory of the source tree: the id is the path below the directory. Images
// (.png, .jpg) answer as IMAGE, everything else as TEXT. For tests that read the shipped files without
// the embedded catalogue.
class DirectoryAssetLibrary : public platform::AssetLibrary {
public:
    explicit DirectoryAssetLibrary(std::string root_) : root(std::move(root_)) {}

    // The repository root, from the test data directory CTest passes in QDR_TEST_DATA.
    static std::string repositoryRoot();
    // Registers a library over the repository root as "default".
    static void registerRepository();

    bool exists(const std::string& id, std::optional<platform::AssetType> type) override;
    qdr::Ref<platform::BitmapData> getBitmapData(const std::string& id) override;
    qdr::Ref<platform::ByteArray> getBytes(const std::string& id) override;
    std::optional<std::string> getText(const std::string& id) override;

    std::string root;

private:
    std::optional<std::string> read(const std::string& id) const;
    static bool isImage(const std::string& id);
};
