#pragma once

#include <cstddef>

class QdrRefCounted;

/// While a scope is open on a thread, an object of that thread whose last Ref drops is not deleted at once:
/// the scope takes the reference over, and the object is released again when the outermost scope closes
/// (deleted then, unless something referenced it again meanwhile; it then goes the ordinary way later).
///
/// A walk that calls into objects through raw pointers opens one, so a call that drops the last reference
/// to the object it runs on (a member removing itself from its group, the group destroyed or cleared under
/// it) leaves that object alive until the walk is over. Only the zero-count path looks at the scope: taking
/// and dropping references inside one costs what it costs anywhere else.
///
/// Counts are not atomic and each thread's objects are its own: the state is per thread.
class QdrReleaseScope {
public:
    QdrReleaseScope() noexcept;
    ~QdrReleaseScope();
    QdrReleaseScope(const QdrReleaseScope&) = delete;
    QdrReleaseScope& operator=(const QdrReleaseScope&) = delete;

    // Whether a scope is open on this thread, and how many objects wait for the outermost to close.
    static bool isOpen() noexcept;
    static std::size_t parkedCount() noexcept;

private:
    friend class QdrRefCounted;

    // Called when `object`'s count reaches zero: true when an open scope took it over (its count is one
    // again, held by the scope), false when it is to be deleted now.
    static bool park(const QdrRefCounted* object) noexcept;
};
