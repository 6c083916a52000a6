/*
 * Forwards listener calls to a shared signal object, whose concrete class, QdrSignal0 to
 * QdrSignal4, is chosen at compile time from the number of arguments. Copies of a handle refer to
 * the same signal, so a listener added through one copy is there for the others. The forwarding
 * methods use _signal without a null test, so a handle made from an existing reference needs a
 * non-null one.
 */
#pragma once

#include "engine/util/QdrSignal0.h"
#include "engine/util/QdrSignal1.h"
#include "engine/util/QdrSignal2.h"
#include "engine/util/QdrSignal3.h"
#include "engine/util/QdrSignal4.h"

#include <cstddef>
#include <functional>

/// A typed handle over a signal of the listener's arity; it holds nothing but the signal.
template <class... Args> class QdrTypedSignal {
    // The last branch of makeSignal takes whatever is not 0 to 3 arguments as four, so a larger
    // count has to stop here.
    static_assert(sizeof...(Args) <= 4, "signals take at most four arguments");

public:
    using Listener = QdrListener<Args...>;

    // A handle over a new, empty signal of the matching arity.
    QdrTypedSignal() : _signal(makeSignal()) {}
    explicit QdrTypedSignal(qdr::Ref<IQdrSignal<Args...>> signal) : _signal(std::move(signal)) {}

    void add(const Listener& listener) { _signal->add(listener); }
    void addOnce(const Listener& listener) { _signal->addOnce(listener); }
    void remove(const Listener& listener) { _signal->remove(listener); }
    bool has(const Listener& listener) const { return _signal->has(listener); }
    void removeAll() { _signal->removeAll(); }

    // The signal's dispatch operation as a value.
    std::function<void(Args...)> get_dispatch() const {
        // The function captures its own reference instead of this, so it keeps the signal alive
        // and still works once the handle is gone.
        qdr::Ref<IQdrSignal<Args...>> signal = _signal;
        return [signal](Args... args) { signal->dispatch(args...); };
    }
    const qdr::Ref<IQdrSignal<Args...>>& get_signal() const noexcept { return _signal; }

    // The conversions that make the concrete signal of each arity; the argument is not used.
    static qdr::Ref<QdrSignal0> toSignal0(std::nullptr_t = nullptr) { return qdr::make<QdrSignal0>(); }
    template <class T1> static qdr::Ref<QdrSignal1<T1>> toSignal1(std::nullptr_t = nullptr) {
        return qdr::make<QdrSignal1<T1>>();
    }
    template <class T1, class T2> static qdr::Ref<QdrSignal2<T1, T2>> toSignal2(std::nullptr_t = nullptr) {
        return qdr::make<QdrSignal2<T1, T2>>();
    }
    template <class T1, class T2, class T3>
    static qdr::Ref<QdrSignal3<T1, T2, T3>> toSignal3(std::nullptr_t = nullptr) {
        return qdr::make<QdrSignal3<T1, T2, T3>>();
    }
    template <class T1, class T2, class T3, class T4>
    static qdr::Ref<QdrSignal4<T1, T2, T3, T4>> toSignal4(std::nullptr_t = nullptr) {
        return qdr::make<QdrSignal4<T1, T2, T3, T4>>();
    }

private:
    static qdr::Ref<IQdrSignal<Args...>> makeSignal() {
        // The branches must be constexpr: toSignal1<Args...>() does not compile for two arguments,
        // so the unused ones have to be discarded. Two arguments give a QdrSignal2, returned as
        // its IQdrSignal base.
        if constexpr (sizeof...(Args) == 0) {
            return toSignal0();
        } else if constexpr (sizeof...(Args) == 1) {
            return toSignal1<Args...>();
        } else if constexpr (sizeof...(Args) == 2) {
            return toSignal2<Args...>();
        } else if constexpr (sizeof...(Args) == 3) {
            return toSignal3<Args...>();
        } else {
            return toSignal4<Args...>();
        }
    }

    qdr::Ref<IQdrSignal<Args...>> _signal;
};
