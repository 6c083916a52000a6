#pragma once

#include "core/QdrRefCounted.h"

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

// Intrusive shared reference to a QdrRefCounted object. A null Ref is the "absent object" of the engine.
//
// `qdr::make` is the only way to create a shared object. An object made any other way (on the stack, as a
// member, by `new`) is never handed to a Ref: the first Ref would own it and delete it when it drops. To
// keep `this` (or any object that may not be shared) alive for the length of a call, use
// `qdr::keepAlive`, which leaves unshared objects alone.
template <class T> class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    // Adopts (and retains) a raw object; used by qdr::make and to re-share an object that qdr::make made.
    explicit Ref(T* p) noexcept : _p(p) {
        if (_p) {
            // Through the base: a class may have members of its own named retain or release.
            static_cast<const QdrRefCounted*>(_p)->retain();
        }
    }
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
    T* _p = nullptr;
};

// Checked down-cast between references (null when the object is not a U).
template <class U, class T> Ref<U> refCast(const Ref<T>& r) noexcept {
    return Ref<U>(dynamic_cast<U*>(r.get()));
}

template <class T> struct std::hash<Ref<T>> {
    std::size_t operator()(const Ref<T>& r) const noexcept { return std::hash<T*>{}(r.get()); }
};

namespace qdr {

// The one way to create a shared object. Classes with a two-phase constructor (a `construct` member)
// are default-constructed and then constructed with full virtual dispatch; others take the arguments
// directly.
template <class T, class... Args> Ref<T> make(Args&&... args) {
    if constexpr (requires(T & t) { t.construct(std::forward<Args>(args)...); }) {
        Ref<T> r(new T());
        r->construct(std::forward<Args>(args)...);
        return r;
    } else {
        return Ref<T>(new T(std::forward<Args>(args)...));
    }
}

// Keeps `obj` alive until the returned Ref goes out of scope, for calls during which something may drop
// the object's last Ref (a listener removing it, a list clearing itself). An object no Ref holds yet gets
// a null Ref: it is not shared, so there is nothing to keep, and owning it would delete it.
//     const auto keep = qdr::keepAlive(this);
template <class T> [[nodiscard]] Ref<T> keepAlive(T* obj) noexcept {
    return Ref<T>(obj && obj->refCount() > 0 ? obj : nullptr);
}

// An object in its default-constructed state, without running `construct` (the runtime's create-empty).
template <class T> Ref<T> makeEmpty() {
    return Ref<T>(new T());
}

} // namespace qdr
