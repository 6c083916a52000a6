#pragma once

#include <cstdint>

class QdrClass;

/// Base of every shared engine and platform object. The count is intrusive and not atomic: all of these
/// objects live on the main thread. An object is deleted when its last Ref drops; `destroy()` (where a class
/// has one) is only the logical release and never frees memory.
///
/// Shared objects live on the heap only: every class derived from this one is abstract, because only
/// qdr::make's final wrapper overrides `madeByQdrMake`. A stack instance, a by-value member or a temporary of
/// a shared class does not compile, so nothing that a Ref could adopt (and free) lives outside one.
class QdrRefCounted {
public:
    QdrRefCounted() = default;
    QdrRefCounted(const QdrRefCounted&) : _refCount(0) {}
    QdrRefCounted& operator=(const QdrRefCounted&) { return *this; }
    virtual ~QdrRefCounted() = default;

    void retain() const noexcept { ++_refCount; }
    void release() const noexcept {
        if (--_refCount == 0) {
            deleteUnreferenced();
        }
    }
    std::uint32_t refCount() const noexcept { return _refCount; }

    // The registered class of this object, or nullptr for classes nothing looks up by class.
    virtual const QdrClass* get_qdrClass() const { return nullptr; }

private:
    virtual void madeByQdrMake() const noexcept = 0;

    // Out of line: inlined into every Ref, the delete would have the compiler follow one object through
    // several releases as if any of them could be the last (it cannot see the references still held) and
    // report uses after a delete that never happens.
    void deleteUnreferenced() const noexcept;

    mutable std::uint32_t _refCount = 0;
};
