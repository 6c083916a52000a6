/*
 * Takes the place of a real asset library in tests. `add` fills a table; the getters look an id up
 * in it, and those for bitmaps, bytes and sounds build their object from the embedded resource
 * named there, which must be registered by then. The lookups and getters write themselves into
 * `calls` before they answer, so misses are recorded too, while `list` and `unload` leave no line.
 */
#pragma once

#include "platform/assets/AssetLibrary.h"
#include "platform/assets/EmbeddedResources.h"
#include "platform/display/BitmapData.h"
#include "platform/media/Sound.h"
#include "platform/text/Font.h"
#include "platform/utils/ByteArray.h"

#include <optional>
#include <string>
#include <vector>

// An asset library over a small table of ids, kinds and embedded resource names, answering `exists` and
// `list` the way the program's library does, and logging every call it gets.
class TestAssetLibrary : public platform::AssetLibrary {
public:
    using AssetType = platform::AssetType;

    struct Entry {
        std::string id;
        AssetType type;
        std::string resource;
    };

    std::vector<Entry> entries;
    std::vector<std::string> calls;
    // The answer of `isLocal` for every id, known or not.
    bool local = true;
    int unloads = 0;

    // Ids are not checked for duplicates: `find` takes the first, while `list` gives both. A font
    // or a path needs no resource name.
    void add(std::string id, AssetType type, std::string resource = "") {
        entries.push_back({std::move(id), type, std::move(resource)});
    }

    bool exists(const std::string& id, std::optional<AssetType> type) override {
        log("exists", id, type);
        const Entry* e = find(id);
        return e && kindAnswers(e->type, type);
    }
    bool isLocal(const std::string& id, std::optional<AssetType> type) override {
        log("isLocal", id, type);
        return local;
    }
    qdr::Ref<platform::BitmapData> getBitmapData(const std::string& id) override {
        log("getBitmapData", id);
        // Nothing comes back for an unknown id or an unregistered resource, and the caller then
        // gets null.
        auto bytes = bytesOf(id);
        return bytes ? platform::BitmapData::fromBytes(*bytes) : nullptr;
    }
    qdr::Ref<platform::ByteArray> getBytes(const std::string& id) override {
        log("getBytes", id);
        auto bytes = bytesOf(id);
        return bytes ? platform::ByteArray::fromBytes(std::move(*bytes)) : nullptr;
    }
    qdr::Ref<platform::Font> getFont(const std::string& id) override {
        log("getFont", id);
        // Needs the id alone and no bytes: `a` gives a font made with "Font of a".
        return find(id) ? qdr::make<platform::Font>("Font of " + id) : nullptr;
    }
    qdr::Ref<platform::Sound> getSound(const std::string& id) override {
        log("getSound", id);
        auto bytes = bytesOf(id);
        return bytes ? platform::Sound::fromBytes(*bytes) : nullptr;
    }
    // Decodes as `getSound` does but logs its own name, so a test can tell which of the two was
    // asked.
    qdr::Ref<platform::Sound> getMusic(const std::string& id) override {
        log("getMusic", id);
        auto bytes = bytesOf(id);
        return bytes ? platform::Sound::fromBytes(*bytes) : nullptr;
    }
    std::optional<std::string> getPath(const std::string& id) override {
        log("getPath", id);
        return find(id) ? std::optional<std::string>("files/" + id) : std::nullopt;
    }
    std::vector<std::string> list(std::optional<AssetType> type) override {
        std::vector<std::string> out;
        for (const Entry& e : entries) {
            if (!type || kindAnswers(e.type, type)) {
                out.push_back(e.id);
            }
        }
        return out;
    }
    void unload() override { ++unloads; }

private:
    const Entry* find(const std::string& id) const {
        for (const Entry& e : entries) {
            if (e.id == id) {
                // Points into `entries`, so it holds only until the next `add`, which may move
                // them.
                return &e;
            }
        }
        return nullptr;
    }
    std::optional<std::vector<std::uint8_t>> bytesOf(const std::string& id) const {
        const Entry* e = find(id);
        return e ? platform::EmbeddedResources::getBytes(e->resource) : std::nullopt;
    }
    // The outer optional says whether the call takes a type at all, the inner one whether the
    // caller gave one: "getFont a" takes none, "exists a null" was asked without one.
    void log(const char* op, const std::string& id,
             std::optional<std::optional<AssetType>> type = std::nullopt) {
        std::string line = std::string(op) + " " + id;
        if (type) {
            line += " ";
            line += *type ? std::string(platform::assetTypeName(**type)) : "null";
        }
        calls.push_back(line);
    }
};
