/*
 * Serves assets straight from files below a root directory, choosing their kind by the id's suffix
 * alone. The lookups turn down ids that are empty, absolute or contain "..", and answer a missing
 * file with false, null or nullopt instead of throwing. The bitmap, byte and text getters all go
 * through read, which loads the whole file anew at each call.
 */
#include "tests/support/DirectoryAssetLibrary.h"

#include "platform/assets/Assets.h"
#include "platform/display/BitmapData.h"
#include "platform/utils/ByteArray.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

std::string DirectoryAssetLibrary::repositoryRoot() {
    const char* data = std::getenv("QDR_TEST_DATA");
    // Two levels up from the data directory: "/r/tests/data" gives "/r". Without the variable, the
    // working directory is taken as the root.
    std::filesystem::path p = data ? std::filesystem::path(data) / ".." / ".." : std::filesystem::path(".");
    return std::filesystem::weakly_canonical(p).string();
}

void DirectoryAssetLibrary::registerRepository() {
    platform::Assets::registerLibrary("default", qdr::make<DirectoryAssetLibrary>(repositoryRoot()));
}

bool DirectoryAssetLibrary::isImage(const std::string& id) {
    // The suffix match is case-sensitive, so "a.PNG" counts as text.
    return id.ends_with(".png") || id.ends_with(".jpg");
}

std::optional<std::string> DirectoryAssetLibrary::read(const std::string& id) const {
    // Any ".." is refused, even inside a name such as "a..b.txt".
    if (id.empty() || id.find("..") != std::string::npos || id.front() == '/') {
        return std::nullopt;
    }
    std::filesystem::path p = std::filesystem::path(root) / id;
    // With an error code passed in, a path that cannot be examined counts as no regular file
    // instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) {
        return std::nullopt;
    }
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool DirectoryAssetLibrary::exists(const std::string& id, std::optional<platform::AssetType> type) {
    if (id.empty() || id.find("..") != std::string::npos || id.front() == '/' || id.size() > 512) {
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(root) / id, ec)) {
        return false;
    }
    // Judged without opening the file, so a damaged image still exists as IMAGE.
    platform::AssetType stored = isImage(id) ? platform::AssetType::IMAGE : platform::AssetType::TEXT;
    return kindAnswers(stored, type);
}

qdr::Ref<platform::BitmapData> DirectoryAssetLibrary::getBitmapData(const std::string& id) {
    if (!isImage(id)) {
        return nullptr;
    }
    std::optional<std::string> bytes = read(id);
    if (!bytes) {
        return nullptr;
    }
    return platform::BitmapData::fromBytes(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
}

qdr::Ref<platform::ByteArray> DirectoryAssetLibrary::getBytes(const std::string& id) {
    std::optional<std::string> bytes = read(id);
    if (!bytes) {
        return nullptr;
    }
    auto b = qdr::make<platform::ByteArray>();
    b->writeUTFBytes(*bytes);
    // Rewound after the write so that a reader starts at the first byte.
    b->set_position(0);
    return b;
}

std::optional<std::string> DirectoryAssetLibrary::getText(const std::string& id) {
    // An image id has no text, though getBytes hands out its raw content.
    return isImage(id) ? std::nullopt : read(id);
}
