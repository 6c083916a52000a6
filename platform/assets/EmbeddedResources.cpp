/*
 * Answers lookups by name or path over tables of embedded resources that are registered at run
 * time. Each change to the set of tables rebuilds one flat list and two indexes into it, and the
 * lookups only read these. Where a name occurs twice, the table registered first wins. The tables
 * are referenced, not copied, so their memory has to stay valid while they are registered and
 * while a returned ResourceInfo is in use.
 */
#include "platform/assets/EmbeddedResources.h"

#include "platform/core/Trace.h"

#include <algorithm>
#include <unordered_map>

namespace platform {

namespace {

struct Registry {
    std::vector<std::span<const EmbeddedRecord>> tables;
    std::vector<ResourceInfo> all;
    // The keys are views that do not own their text, and the values are positions in `all`, so the
    // three containers have to be cleared and refilled together.
    std::unordered_map<std::string_view, std::size_t> byName;
    std::unordered_map<std::string_view, std::size_t> byPath;

    // Duplicates are reported for the table `reportFor` only, the one being added.
    void rebuild(const EmbeddedRecord* reportFor) {
        all.clear();
        byName.clear();
        byPath.clear();
        for (const auto& table : tables) {
            for (const EmbeddedRecord& r : table) {
                // A record lacking its name, data or size pointer is skipped, since all three are
                // dereferenced or viewed below. A missing path is allowed.
                if (r.name == nullptr || r.data == nullptr || r.size == nullptr) {
                    continue;
                }
                ResourceInfo info{r.name, r.path ? std::string_view(r.path) : std::string_view(),
                                  std::span<const std::uint8_t>(r.data, static_cast<std::size_t>(*r.size))};
                if (const auto held = byName.find(info.name); held != byName.end()) {
                    // The same embedded file in two tables (a game's table that holds the engine's) is
                    // no clash.
                    const bool same = all[held->second].bytes.data() == info.bytes.data();
                    // Unregistering passes null for `reportFor`, so that rebuild does not repeat
                    // warnings about clashes already reported.
                    if (table.data() == reportFor && !same) {
                        Trace::warn("Duplicate embedded resource \"" + std::string(info.name) + "\" ignored");
                    }
                    // The skipped record is left out of the path index too, even if its path
                    // differs from the one held.
                    continue;
                }
                // all.size() is the position the record is about to take, so both indexes must be
                // filled before the push_back. For a repeated path, emplace keeps the first entry.
                byName.emplace(info.name, all.size());
                if (!info.path.empty()) {
                    byPath.emplace(info.path, all.size());
                }
                all.push_back(info);
            }
        }
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

bool sameTable(std::span<const EmbeddedRecord> a, std::span<const EmbeddedRecord> b) {
    // Compares address and length, not contents: two equal copies of a table count as different
    // tables.
    return a.data() == b.data() && a.size() == b.size();
}

} // namespace

void EmbeddedResources::registerResources(std::span<const EmbeddedRecord> records) {
    Registry& reg = registry();
    // Registering a table again changes nothing, and one unregister call is then enough to remove
    // it.
    if (std::any_of(reg.tables.begin(), reg.tables.end(),
                    [&](const auto& t) { return sameTable(t, records); })) {
        return;
    }
    reg.tables.push_back(records);
    reg.rebuild(records.data());
}

void EmbeddedResources::unregisterResources(std::span<const EmbeddedRecord> records) {
    Registry& reg = registry();
    std::erase_if(reg.tables, [&](const auto& t) { return sameTable(t, records); });
    // A full rebuild brings back records this table had hidden: if A and B both hold "x", removing
    // A makes B's "x" the one found.
    reg.rebuild(nullptr);
}

std::optional<ResourceInfo> EmbeddedResources::find(std::string_view name) {
    const Registry& reg = registry();
    auto it = reg.byName.find(name);
    if (it == reg.byName.end()) {
        return std::nullopt;
    }
    return reg.all[it->second];
}

std::optional<ResourceInfo> EmbeddedResources::findByPath(std::string_view path) {
    // Records without a path are not indexed, so an empty path finds nothing.
    const Registry& reg = registry();
    auto it = reg.byPath.find(path);
    if (it == reg.byPath.end()) {
        return std::nullopt;
    }
    return reg.all[it->second];
}

std::optional<std::vector<std::uint8_t>> EmbeddedResources::getBytes(std::string_view name) {
    std::optional<ResourceInfo> info = find(name);
    if (!info) {
        return std::nullopt;
    }
    // Copies the bytes, so the result stays valid after the table is unregistered.
    return std::vector<std::uint8_t>(info->bytes.begin(), info->bytes.end());
}

std::vector<ResourceInfo> EmbeddedResources::list() {
    return registry().all;
}

std::size_t EmbeddedResources::count() {
    return registry().all.size();
}

} // namespace platform
