/*
 * Keeps one list of slots in the order they were entered and resets them by walking it backwards,
 * one kind per pass.
 */
#include "engine/system/QdrStaticRegistry.h"

#include "core/QdrAssert.h"

namespace {

struct Entry {
    std::string_view name;
    QdrStaticRegistry::Kind kind;
    // Untyped, so `reset` must cast it back to the type that was entered with it.
    void* slot;
    QdrStaticRegistry::Reset reset;
};

// Made on the first slot's entry, whichever variable the program initialises first.
std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}

// A reset run from here must not enter a new slot: growing the vector would invalidate `it`.
void resetKind(QdrStaticRegistry::Kind kind) {
    const std::vector<Entry>& list = entries();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->kind == kind) {
            it->reset(it->slot);
        }
    }
}

} // namespace

void QdrStaticRegistry::add(std::string_view name, Kind kind, void* slot, Reset reset) {
    // The attribute covers builds where the assertion expands to nothing and `e` goes unread.
    for ([[maybe_unused]] const Entry& e : entries()) {
        QDR_ASSERT(e.name != name, "QdrStaticRegistry: two slots of one name");
    }
    entries().push_back({name, kind, slot, reset});
}

void QdrStaticRegistry::resetAll() {
    resetKind(Kind::STATE);
    resetKind(Kind::BASE);
}

std::vector<QdrStaticRegistry::Info> QdrStaticRegistry::slots() {
    std::vector<Info> out;
    out.reserve(entries().size());
    for (const Entry& e : entries()) {
        out.push_back({e.name, e.kind});
    }
    return out;
}
