#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

/// A signal listener: a callable of the signal's arity together with the identity that `remove` and `has`
/// look it up by. A listener bound to an (object, member function) pair equals every other listener bound
/// to the same pair, however often it is made; any other callable equals only copies of itself; two null
/// listeners are equal and a null listener equals nothing else.
template <class... Args> class QdrListener {
public:
    using Function = std::function<void(Args...)>;

    QdrListener() = default;
    QdrListener(std::nullptr_t) {}

    // Wraps a plain callable; the new listener is its own identity (copies share it).
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, QdrListener> &&
             !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
             std::is_invocable_v<std::decay_t<F>&, Args...>)
        QdrListener(F&& f) { // NOLINT(bugprone-forwarding-reference-overload): the constraint excludes copies
        if constexpr (std::is_constructible_v<bool, const std::decay_t<F>&>) {
            if (!static_cast<bool>(f)) {
                return;
            }
        }
        _fn = std::make_shared<const Function>(std::forward<F>(f));
    }

    // A member function of `obj` (possibly one it inherits) as a value. A null object gives a null
    // listener.
    template <class T, class C, class M>
    requires std::is_convertible_v<T*, C*>
    static QdrListener bind(T* obj, M C::*method) {
        static_assert(sizeof(method) <= sizeof(Key), "member pointer too large");
        QdrListener l;
        if (obj == nullptr || method == nullptr) {
            return l;
        }
        // Identity by the object the method runs on, whichever pointer type names it.
        C* self = obj;
        l._fn = std::make_shared<const Function>([self, method](Args... a) { (self->*method)(a...); });
        l._object = self;
        std::memcpy(l._member.data(), &method, sizeof(method));
        l._bound = true;
        return l;
    }

    explicit operator bool() const noexcept { return static_cast<bool>(_fn); }

    // Calls the listener; a null listener does nothing. The callable is pinned for the duration of the
    // call, so a listener that drops its own registration keeps running on live memory.
    void operator()(Args... args) const {
        std::shared_ptr<const Function> pin = _fn;
        if (pin) {
            (*pin)(args...);
        }
    }

    friend bool operator==(const QdrListener& a, const QdrListener& b) noexcept {
        if (!a._fn || !b._fn) {
            return !a._fn && !b._fn;
        }
        if (a._bound || b._bound) {
            return a._bound && b._bound && a._object == b._object && a._member == b._member;
        }
        return a._fn == b._fn;
    }

private:
    using Key = std::array<unsigned char, 16>;

    std::shared_ptr<const Function> _fn;
    const void* _object = nullptr;
    Key _member{};
    bool _bound = false;
};
