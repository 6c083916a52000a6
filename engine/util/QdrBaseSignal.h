#pragma once

#include "core/Ref.h"
#include "engine/util/IQdrSignal.h"
#include "engine/util/QdrError.h"
#include "engine/util/QdrSignalHandler.h"

#include <cstddef>
#include <vector>

/// The listener list of a signal and the rules for adding and removing listeners, also while a dispatch is
/// running. Listeners are called in the order of their first registration. A removal requested during a
/// dispatch waits until the listener loop ends; a listener added during a dispatch is called by it.
template <class... Args> class QdrBaseSignal : public IQdrSignal<Args...> {
public:
    using Listener = QdrListener<Args...>;
    using Handler = QdrSignalHandler<Args...>;

    static constexpr const char* kOnceConflict =
        "You cannot addOnce() then add() the same listener without removing the relationship first.";

    void add(const Listener& listener) override {
        if (listener) {
            registerListener(listener, false);
        }
    }

    void addOnce(const Listener& listener) override {
        if (listener) {
            registerListener(listener, true);
        }
    }

    void remove(const Listener& listener) override {
        if (!listener) {
            return;
        }
        qdr::Ref<Handler> handler = getHandler(listener);
        if (!handler) {
            return;
        }
        if (_processingListeners) {
            _pendingRemove.push_back(handler);
            return;
        }
        for (std::size_t i = 0; i < _handlers.size(); ++i) {
            if (_handlers[i] == handler) {
                _handlers.erase(_handlers.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        handler->destroy();
    }

    bool has(const Listener& listener) const override { return listener && getHandler(listener); }

    // Destroys every handler at once, also during a dispatch (which then ends after the running listener).
    void removeAll() override {
        for (std::size_t i = 0; i < _handlers.size(); ++i) {
            _handlers[i]->destroy();
        }
        _handlers.clear();
    }

    // Releases the signal: it keeps no handlers and ignores later registrations.
    void destroy() override {
        removeAll();
        _pendingRemove.clear();
        _destroyed = true;
    }

    // The common step of add and addOnce. Raises the once-conflict error (a QdrError) when an equal
    // listener is registered with the other once-flag. After destroy nothing is registered (null result).
    virtual qdr::Ref<Handler> registerListener(const Listener& listener, bool dispatchOnce) {
        if (_destroyed) {
            return nullptr;
        }
        qdr::Ref<Handler> existing = getHandler(listener);
        if (!existing) {
            qdr::Ref<Handler> handler = qdr::make<Handler>(listener, dispatchOnce);
            _handlers.push_back(handler);
            return handler;
        }
        if (existing->dispatchOnce == dispatchOnce) {
            return existing;
        }
        throw QdrError(kOnceConflict);
    }

    // The first handler whose listener equals `listener`, or null.
    virtual qdr::Ref<Handler> getHandler(const Listener& listener) const {
        for (std::size_t i = 0; i < _handlers.size(); ++i) {
            if (_handlers[i]->listener == listener) {
                return _handlers[i];
            }
        }
        return nullptr;
    }

    // Introspection for callers and tests.
    const std::vector<qdr::Ref<Handler>>& get_handlers() const noexcept { return _handlers; }
    const std::vector<qdr::Ref<Handler>>& get_pendingRemove() const noexcept { return _pendingRemove; }
    bool get_processingListeners() const noexcept { return _processingListeners; }
    bool get_destroyed() const noexcept { return _destroyed; }

protected:
    QdrBaseSignal() = default;

    // The dispatch loop shared by every arity.
    void dispatchListeners(Args... args) {
        // A listener may drop the last reference to this signal; stay alive until the loop is done.
        const auto keep = qdr::keepAlive(this);
        _processingListeners = true;
        qdr::Ref<Handler> handler;
        try {
            // By index, re-reading the length: listeners may add to or empty the list.
            for (std::size_t i = 0; i < _handlers.size(); ++i) {
                handler = _handlers[i];
                // A copy pins the callable even when the handler is destroyed during the call.
                Listener listener = handler->listener;
                listener(args...);
                if (handler->dispatchOnce) {
                    remove(handler->listener);
                }
            }
        } catch (...) {
            // An escaping error must not leave the signal queuing every later removal: the once-listener
            // that threw has been called and goes, and the queued removals run before the error moves on.
            if (handler && handler->dispatchOnce) {
                remove(handler->listener);
            }
            finishDispatch();
            throw;
        }
        finishDispatch();
    }

private:
    void finishDispatch() {
        _processingListeners = false;
        if (_destroyed) {
            return;
        }
        for (std::size_t i = 0; i < _pendingRemove.size(); ++i) {
            Listener listener = _pendingRemove[i]->listener;
            remove(listener);
        }
        if (!_pendingRemove.empty()) {
            _pendingRemove = std::vector<qdr::Ref<Handler>>();
        }
    }

    std::vector<qdr::Ref<Handler>> _handlers;
    // Removals requested during a dispatch; may hold a handler more than once.
    std::vector<qdr::Ref<Handler>> _pendingRemove;
    // One flag, not a depth count: a nested dispatch clears it and runs the removals queued so far.
    bool _processingListeners = false;
    bool _destroyed = false;
};
