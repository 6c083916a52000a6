#pragma once

#include <string_view>
#include <vector>

/// Every piece of engine-wide state, by name: each `QdrStaticSlot` enters itself here when it is made, and
/// `resetAll` puts every one back to its default (`QdrG::staticInit` and `QdrG::shutdown` run it), so no
/// state outlives the game or the test that changed it. Main thread only.
class QdrStaticRegistry {
public:
    // Base slots (pools, free lists, generators) are reset after the state, whose old objects may still
    // return to them.
    enum class Kind { BASE, STATE };
    using Reset = void (*)(void* slot);

    QdrStaticRegistry() = delete;

    /// A registered slot as the listing gives it: its name and kind.
    struct Info {
        std::string_view name;
        Kind kind;
    };

    // Called by the slot's constructor; names are unique.
    static void add(std::string_view name, Kind kind, void* slot, Reset reset);
    // The state in reverse order of making (what was made later may hold what was made earlier), then the
    // caches likewise.
    static void resetAll();
    // Every slot, in order of making.
    static std::vector<Info> slots();
};
