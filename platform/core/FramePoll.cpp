/*
 * Keeps one process-wide list of callbacks ordered by phase and calls them in that order. The
 * order is made at insertion, so a run needs no sorting.
 */
#include "platform/core/FramePoll.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

namespace {

struct Poller {
    FramePoll::Id id;
    int phase;
    std::function<void()> fn;
};

std::vector<Poller>& pollers() {
    static std::vector<Poller> list;
    return list;
}

FramePoll::Id& lastId() {
    static FramePoll::Id id = 0;
    return id;
}

} // namespace

FramePoll::Id FramePoll::add(std::function<void()> fn, int phase) {
    Id id = ++lastId();
    auto& list = pollers();
    // After every poller of the same or an earlier phase.
    auto at = std::find_if(list.begin(), list.end(), [phase](const Poller& p) { return p.phase > phase; });
    // With phases -20, 0, 10 in the list, a new 0 goes in just before the 10.
    list.insert(at, {id, phase, std::move(fn)});
    return id;
}

void FramePoll::remove(Id id) {
    auto& list = pollers();
    list.erase(std::remove_if(list.begin(), list.end(), [id](const Poller& p) { return p.id == id; }),
               list.end());
}

void FramePoll::runAll() {
    // Walk a copy of the ids: pollers may register or remove others.
    std::vector<Id> ids;
    for (const Poller& p : pollers()) {
        ids.push_back(p.id);
    }
    // A poller removed earlier in this run is not found and is skipped; one added during it waits
    // for the next.
    for (Id id : ids) {
        auto& list = pollers();
        auto it = std::find_if(list.begin(), list.end(), [id](const Poller& p) { return p.id == id; });
        if (it != list.end()) {
            // Called through a copy, since a poller that removes itself would destroy the function
            // being run.
            std::function<void()> fn = it->fn;
            fn();
        }
    }
}

} // namespace platform
