#include "platform/events/EventDispatcher.h"

#include "core/Ref.h"

#include <algorithm>

namespace platform {

namespace {

std::uint64_t nextToken() {
    static std::uint64_t counter = 0;
    return ++counter;
}

} // namespace

ListenerKey EventDispatcher::addEventListener(const std::string& type, Listener fn, bool useCapture,
                                              int priority, bool /*useWeakReference*/) {
    ListenerKey key;
    key.token = nextToken();
    addKeyed(type, key, std::move(fn), useCapture, priority);
    return key;
}

void EventDispatcher::addKeyed(const std::string& type, const ListenerKey& key, Listener fn, bool useCapture,
                               int priority) {
    for (const auto& e : _entries) {
        if (!e->removed && e->type == type && e->useCapture == useCapture && e->key == key) {
            return;
        }
    }
    auto entry = std::make_shared<Entry>();
    entry->type = type;
    entry->key = key;
    entry->fn = std::move(fn);
    entry->useCapture = useCapture;
    entry->priority = priority;
    entry->order = _nextOrder++;
    // Keep the list sorted by priority (descending), then insertion order.
    auto pos = std::find_if(_entries.begin(), _entries.end(),
                            [&](const std::shared_ptr<Entry>& e) { return e->priority < priority; });
    _entries.insert(pos, std::move(entry));
}

void EventDispatcher::removeEventListener(const std::string& type, const ListenerKey& key, bool useCapture) {
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
        Entry& e = **it;
        if (!e.removed && e.type == type && e.useCapture == useCapture && e.key == key) {
            e.removed = true;
            _entries.erase(it);
            return;
        }
    }
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const std::shared_ptr<Entry>& e) { return !e->removed && e->type == type; });
}

bool EventDispatcher::hasEventListener(const std::string& type, const ListenerKey& key) const {
    return std::any_of(_entries.begin(), _entries.end(), [&](const std::shared_ptr<Entry>& e) {
        return !e->removed && e->type == type && e->key == key;
    });
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& e : _entries) {
        e->removed = true;
    }
    _entries.clear();
}

void EventDispatcher::invokeListeners(Event& event, bool capturePhase) {
    // Snapshot: listeners may change the list; the shared entries let a removal during dispatch take
    // effect at once.
    std::vector<std::shared_ptr<Entry>> snapshot;
    for (const auto& e : _entries) {
        if (e->type == event.type && e->useCapture == capturePhase) {
            snapshot.push_back(e);
        }
    }
    // One of the listeners may drop the last reference.
    const auto keep = qdr::keepAlive(this);
    event.currentTarget = this;
    for (const auto& e : snapshot) {
        if (e->removed) {
            continue;
        }
        // The snapshot keeps the entry alive while it runs, even if it removes itself; calling it in
        // place keeps a stateful listener's state from one dispatch to the next.
        e->fn(event);
        if (event.isImmediatePropagationStopped()) {
            break;
        }
    }
}

bool EventDispatcher::dispatchEvent(Event& event) {
    event.target = this;
    invokeListeners(event, false);
    return !event.isDefaultPrevented();
}

} // namespace platform
