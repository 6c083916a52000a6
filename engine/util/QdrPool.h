#pragma once

#include "core/Ref.h"
#include "engine/util/IQdrPool.h"
#include "engine/util/QdrError.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

/// A free list of one class. Entries below `_count` are available; entries at `_count` and above are stale
/// references to objects that were handed out again, kept (as the free list refills they are overwritten)
/// so that `put` can tell "available" from "merely seen before". The list never shrinks.
///
/// Objects must be heap objects owned through Ref (qdr::make); the pool shares ownership of what it holds.
/// Main thread only: nothing here is locked.
template <class T> class QdrPool final : public IQdrPool<T> {
public:
    // Makes a new element when the free list is empty; the element class's own no-argument creation.
    using Factory = std::function<qdr::Ref<T>()>;

    QdrPool() : _class([] { return qdr::make<T>(); }) {}
    explicit QdrPool(Factory classRef) : _class(std::move(classRef)) {}
    QdrPool(const QdrPool&) = delete;
    QdrPool& operator=(const QdrPool&) = delete;

    // The most recently returned object, or a new one (not recorded anywhere) when none is available.
    qdr::Ref<T> get() {
        checkOwnerThread();
        if (_count == 0) {
            return _class();
        }
        --_count;
        return _pool[static_cast<std::size_t>(_count)];
    }

    // Guarded return: an object that is already available is ignored. Searches the whole list.
    void put(const qdr::Ref<T>& obj) {
        checkOwnerThread();
        if (!obj) {
            return;
        }
        std::int32_t i = indexOf(obj.get());
        if (i == -1 || i >= _count) {
            obj->destroy();
            store(qdr::Ref<T>(obj));
        }
    }

    // Unguarded return: the caller guarantees the object is not available already (element classes do so
    // with their `_inPool` flag).
    void putUnsafe(qdr::Ref<T> obj) {
        checkOwnerThread();
        if (!obj) {
            return;
        }
        // The flag is what keeps an object from being put twice; one returned without it could be.
        if constexpr (requires { obj->get_inPool(); }) {
            if (!obj->get_inPool()) [[unlikely]] {
                throw QdrError("QdrPool: putUnsafe takes only objects flagged as in the pool");
            }
        }
        obj->destroy();
        store(std::move(obj));
    }

    // Makes numObjects new objects available; they are not destroyed on entry.
    void preAllocate(std::int32_t numObjects) override {
        for (std::int32_t n = 0; n < numObjects; ++n) {
            store(_class());
        }
    }

    // The reset of a pool held in an engine-wide slot (QdrStaticSlot).
    static void empty(QdrPool& pool) { pool.clear(); }

    std::vector<qdr::Ref<T>> clear() override {
        std::vector<qdr::Ref<T>> old = std::move(_pool);
        _pool = std::vector<qdr::Ref<T>>();
        _count = 0;
        return old;
    }

    std::int32_t get_length() const override { return _count; }

private:
    // The free list is unlocked: only the thread that made the pool (the game loop's) may use it.
    void checkOwnerThread() const {
        if (currentThread() != _owner) [[unlikely]] {
            throw QdrError("QdrPool: used from a thread other than its own");
        }
    }

    // A thread-local byte's address names the calling thread without a call into the thread library.
    static const void* currentThread() noexcept {
        static thread_local const char marker = 0;
        return &marker;
    }

    std::int32_t indexOf(const T* obj) const {
        for (std::size_t i = 0; i < _pool.size(); ++i) {
            if (_pool[i].get() == obj) {
                return static_cast<std::int32_t>(i);
            }
        }
        return -1;
    }

    void store(qdr::Ref<T>&& obj) {
        auto slot = static_cast<std::size_t>(_count);
        if (slot < _pool.size()) {
            _pool[slot] = std::move(obj);
        } else {
            _pool.push_back(std::move(obj));
        }
        ++_count;
    }

    std::vector<qdr::Ref<T>> _pool;
    Factory _class;
    std::int32_t _count = 0;
    const void* _owner = currentThread();
};
