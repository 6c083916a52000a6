#pragma once

#include "core/QdrRefCounted.h"
#include "platform/events/Event.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

/// Identity of a listener, so that it can be removed or tested for: either an (object, member function)
/// pair or the token returned when a plain function was added.
struct ListenerKey {
    const void* object = nullptr;
    std::array<unsigned char, 16> member{};
    std::uint64_t token = 0;

    template <class T, class M> static ListenerKey of(const T* obj, M member) {
        static_assert(sizeof(M) <= 16, "member pointer too large");
        ListenerKey k;
        k.object = obj;
        std::memcpy(k.member.data(), &member, sizeof(M));
        return k;
    }
    bool operator==(const ListenerKey& o) const {
        return token != 0 || o.token != 0 ? token == o.token : object == o.object && member == o.member;
    }
};

/// Registers listeners by event type and dispatches to them in priority order (higher first), then in
/// registration order. Listeners may add or remove listeners while an event is being dispatched: the
/// dispatch works on a snapshot, and a listener removed during it is not called afterwards.
class EventDispatcher : public QdrRefCounted {
public:
    using Listener = std::function<void(Event&)>;

    // Adds a plain function; the returned key removes it again.
    ListenerKey addEventListener(const std::string& type, Listener fn, bool useCapture = false,
                                 int priority = 0, bool useWeakReference = false);
    // Adds a function that takes one event class, `addEventListener<KeyboardEvent>(type, fn)`: the event
    // is cast once, here, and an event of another class dispatched under the same type skips it.
    template <class E, class F>
    requires(std::is_base_of_v<Event, E> && !std::is_same_v<E, Event> &&
             std::is_invocable_v<F&, E&>) ListenerKey
        addEventListener(const std::string& type, F fn, bool useCapture = false, int priority = 0) {
        return addEventListener(type, typed<E>(std::move(fn)), useCapture, priority);
    }
    // Adds a member function bound to `obj`; adding the same pair again for the same type does nothing.
    // A method that takes an event class (`void onKey(KeyboardEvent&)`) is typed as above.
    template <class T, class E>
    requires std::is_base_of_v<Event, E> ListenerKey addEventListener(const std::string& type, T* obj,
                                                                      void (T::*method)(E&),
                                                                      bool useCapture = false,
                                                                      int priority = 0) {
        ListenerKey key = ListenerKey::of(obj, method);
        addKeyed(type, key, typed<E>([obj, method](E& e) { (obj->*method)(e); }), useCapture, priority);
        return key;
    }
    void removeEventListener(const std::string& type, const ListenerKey& key, bool useCapture = false);
    template <class T, class E>
    requires std::is_base_of_v<Event, E>
    void removeEventListener(const std::string& type, T* obj, void (T::*method)(E&),
                             bool useCapture = false) {
        removeEventListener(type, ListenerKey::of(obj, method), useCapture);
    }
    bool hasEventListener(const std::string& type) const;
    bool hasEventListener(const std::string& type, const ListenerKey& key) const;
    void removeAllEventListeners();

    // Calls the target-phase listeners of `event.type` on this dispatcher. Returns false when a listener
    // prevented the default action. Display objects extend this with capture and bubbling.
    virtual bool dispatchEvent(Event& event);

protected:
    // Runs the listeners of one phase on this object (capture or target/bubble).
    void invokeListeners(Event& event, bool capturePhase);

private:
    template <class E, class F> static Listener typed(F fn) {
        if constexpr (std::is_same_v<E, Event>) {
            return Listener(std::move(fn));
        } else {
            return [fn = std::move(fn)](Event& e) mutable {
                if (E* typedEvent = dynamic_cast<E*>(&e)) {
                    fn(*typedEvent);
                }
            };
        }
    }

    struct Entry {
        std::string type;
        ListenerKey key;
        Listener fn;
        bool useCapture = false;
        int priority = 0;
        std::uint64_t order = 0;
        bool removed = false;
    };
    void addKeyed(const std::string& type, const ListenerKey& key, Listener fn, bool useCapture,
                  int priority);

    std::vector<std::shared_ptr<Entry>> _entries;
    std::uint64_t _nextOrder = 0;
};

} // namespace platform
