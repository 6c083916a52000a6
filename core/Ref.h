#pragma once

#include "core/QdrRefCounted.h"

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace qdr {
template <class T> class Ref;
template <class T, class... Args> Ref<T> make(Args&&... args);
template <class T> Ref<T> self(T* obj);
template <class T> Ref<T> keepAlive(T* obj) noexcept;
template <class T> Ref<T> makeEmpty();
template <class U, class T> Ref<U> refCast(const Ref<T>& r) noexcept;

/// Intrusive shared reference to a QdrRefCounted object. A null Ref is the "absent object" of the engine.
///
/// `qdr::make` is the only way to create a shared object. A Ref never adopts a raw pointer by itself: the
/// functions below are the only ones that do, and `qdr::self` (a new Ref to `this` or to a back-link)
/// checks that the object is shared already. To keep `this` alive for the length of a call that may drop
/// its last Ref elsewhere, use `qdr::keepAlive`, which also holds during destruction (it then gives null).
template <class T> class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    Ref(const Ref& o) noexcept : Ref(o._p) {}
    Ref(Ref&& o) noexcept : _p(std::exchange(o._p, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o)
    noexcept : Ref(static_cast<T*>(o.get())) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(Ref<U>&& o)
    noexcept : _p(static_cast<T*>(o.detach())) {}
    ~Ref() { reset(); }

    Ref& operator=(const Ref& o) noexcept {
        Ref(o).swap(*this);
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        Ref(std::move(o)).swap(*this);
        return *this;
    }
    Ref& operator=(std::nullptr_t) noexcept {
        reset();
        return *this;
    }

    void reset() noexcept {
        if (T* p = std::exchange(_p, nullptr)) {
            static_cast<const QdrRefCounted*>(p)->release();
        }
    }
    void swap(Ref& o) noexcept { std::swap(_p, o._p); }
    // Gives up the reference without releasing it (the caller takes over the count).
    T* detach() noexcept { return std::exchange(_p, nullptr); }

    T* get() const noexcept { return _p; }
    T* operator->() const noexcept { return _p; }
    T& operator*() const noexcept { return *_p; }
    explicit operator bool() const noexcept { return _p != nullptr; }

    template <class U> friend bool operator==(const Ref& a, const Ref<U>& b) noexcept {
        return a.get() == b.get();
    }
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a._p == nullptr; }
    friend bool operator==(const Ref& a, const T* b) noexcept { return a._p == b; }

private:
    template <class U, class... Args> friend Ref<U> qdr::make(Args&&... args);
    template <class U> friend Ref<U> qdr::self(U* obj);
    template <class U> friend Ref<U> qdr::keepAlive(U* obj) noexcept;
    template <class U> friend Ref<U> qdr::makeEmpty();
    template <class U, class V> friend Ref<U> refCast(const Ref<V>& r) noexcept;
    template <class U> friend class Ref;

    // Adopts (and retains) a raw object.
    explicit Ref(T* p) noexcept : _p(p) {
        if (_p) {
            // Through the base: a class may have members of its own named retain or release.
            static_cast<const QdrRefCounted*>(_p)->retain();
        }
    }

    T* _p = nullptr;
};

// Checked down-cast between references (null when the object is not a U).
template <class U, class T> Ref<U> refCast(const Ref<T>& r) noexcept {
    return Ref<U>(dynamic_cast<U*>(r.get()));
}

// A Ref is one pointer; copying retains, moving hands the count over and never throws.
static_assert(sizeof(Ref<QdrRefCounted>) == sizeof(QdrRefCounted*));
static_assert(std::is_nothrow_copy_constructible_v<Ref<QdrRefCounted>> &&
              std::is_nothrow_move_constructible_v<Ref<QdrRefCounted>> &&
              std::is_nothrow_move_assignable_v<Ref<QdrRefCounted>> &&
              std::is_nothrow_destructible_v<Ref<QdrRefCounted>>);
static_assert(!std::is_constructible_v<Ref<QdrRefCounted>, QdrRefCounted*>,
              "a Ref adopts a raw pointer only through qdr::self and qdr::make");

} // namespace qdr

namespace std {
template <class T> struct hash<qdr::Ref<T>> {
    std::size_t operator()(const qdr::Ref<T>& r) const noexcept { return std::hash<T*>{}(r.get()); }
};
} // namespace std

namespace qdr {

namespace detail {
/// The one concrete class of every shared object: T's constructors, and the override that keeps T itself
/// abstract. The object's dynamic type is Shared<T>; casts and class tests to T and its bases hold as before.
template <class T> class Shared final : public T {
public:
    using T::T;
    Shared() = default;

private:
    void madeByQdrMake() const noexcept override {}
};
// Raises the error of qdr::self on an object no Ref holds (out of line, so each use stays small).
[[noreturn]] void throwSelfOfUnheld();
} // namespace detail

// Whether qdr::make<T>() can make a T with no arguments (T default-constructible and not abstract but for
// the heap-only rule).
template <class T> inline constexpr bool makeableEmpty = std::is_default_constructible_v<detail::Shared<T>>;

// The one way to create a shared object. Classes with a two-phase constructor (a `construct` member)
// are default-constructed and then constructed with full virtual dispatch; others take the arguments
// directly.
template <class T, class... Args> Ref<T> make(Args&&... args) {
    // The wrapper adds nothing: a class's own operator new and delete (a slab keyed on its size) see the size
    // of the class itself.
    static_assert(sizeof(detail::Shared<T>) == sizeof(T));
    if constexpr (requires(T & t) { t.construct(std::forward<Args>(args)...); }) {
        Ref<T> r(new detail::Shared<T>());
        r->construct(std::forward<Args>(args)...);
        return r;
    } else {
        return Ref<T>(new detail::Shared<T>(std::forward<Args>(args)...));
    }
}

// A new reference to an object that qdr::make made, from a raw pointer to it: `this` inside a member, or
// a back-link (a parent, an owner). Null gives null. The object must be shared already: one that no Ref
// holds (in its C++ constructor or destructor, where a subclass's code may call into the engine) would be
// freed when the new reference drops, so that raises a qdr::Error instead.
template <class T> Ref<T> self(T* obj) {
    if (obj && static_cast<const QdrRefCounted*>(obj)->refCount() == 0) [[unlikely]] {
        detail::throwSelfOfUnheld();
    }
    return Ref<T>(obj);
}

// Keeps `obj` alive until the returned Ref goes out of scope, for calls during which something may drop
// the object's last Ref (a listener removing it, a list clearing itself). In its C++ constructor or its
// destructor no Ref holds the object: there it gets a null Ref, since owning it would delete it.
//     const auto keep = qdr::keepAlive(this);
template <class T> [[nodiscard]] Ref<T> keepAlive(T* obj) noexcept {
    return Ref<T>(obj && static_cast<const QdrRefCounted*>(obj)->refCount() > 0 ? obj : nullptr);
}

// An object in its default-constructed state, without running `construct` (the runtime's create-empty).
template <class T> Ref<T> makeEmpty() {
    return Ref<T>(new detail::Shared<T>());
}

} // namespace qdr
