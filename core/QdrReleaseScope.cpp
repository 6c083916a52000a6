#include "core/QdrReleaseScope.h"

#include "core/QdrRefCounted.h"

#include <cstdint>
#include <vector>

namespace {

// Open scopes on this thread. Kept apart from the list, and trivially destructible, so that a release
// during thread or program exit (statics dropping their Refs) still reads a valid zero.
std::uint32_t& depth() noexcept {
    static thread_local std::uint32_t open = 0;
    return open;
}

// Objects the open scopes hold, each once: one reaches zero again only after its scope released it.
std::vector<const QdrRefCounted*>& parked() noexcept {
    static thread_local std::vector<const QdrRefCounted*> objects;
    return objects;
}

} // namespace

QdrReleaseScope::QdrReleaseScope() noexcept {
    ++depth();
}

QdrReleaseScope::~QdrReleaseScope() {
    if (--depth() != 0) {
        return;
    }
    // Closed before releasing, so each release deletes at once as outside any scope. A destructor that opens
    // a scope of its own and parks more drains this same list when it closes; either way the list empties.
    std::vector<const QdrRefCounted*>& objects = parked();
    while (!objects.empty()) {
        const QdrRefCounted* object = objects.back();
        objects.pop_back();
        object->release();
    }
}

bool QdrReleaseScope::park(const QdrRefCounted* object) noexcept {
    if (depth() == 0) {
        return false;
    }
    object->retain();
    parked().push_back(object);
    return true;
}

bool QdrReleaseScope::isOpen() noexcept {
    return depth() != 0;
}

std::size_t QdrReleaseScope::parkedCount() noexcept {
    return parked().size();
}
