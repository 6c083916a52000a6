#pragma once

#include "core/QdrClass.h"
#include "core/QdrPrefetch.h"
#include "core/QdrReleaseScope.h"
#include "core/Ref.h"
#include "engine/group/QdrTypedGroupBase.h"
#include "engine/group/QdrTypedGroupIterator.h"
#include "engine/math/QdrRandom.h"
#include "engine/system/QdrEngineState.h"
#include "engine/util/QdrArrayUtil.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

/// An ordered member array with a live length, an optional maximum size with ring recycling, and update,
/// draw, kill, revive and destroy forwarded to the members. Removal leaves a null slot unless splicing is
/// asked for, so indices stay stable and `add` reuses freed slots.
///
/// Every walk runs by index and re-reads the length (and the array's size) at each step, so a member's
/// update may add, remove or destroy members, or destroy the group, while the walk runs. After `destroy`
/// the member array is gone (`get_members` answers null) and every operation treats the group as empty.
template <class T = QdrBasic> class QdrTypedGroup : public QdrTypedGroupBase {
    static_assert(std::is_base_of_v<QdrBasic, T>, "group members are basic objects");

public:
    using Members = std::vector<qdr::Ref<T>>;
    using Factory = std::function<qdr::Ref<T>()>;
    using Comparator = std::function<std::int32_t(std::int32_t, const qdr::Ref<T>&, const qdr::Ref<T>&)>;
    using Filter = std::function<bool(const qdr::Ref<T>&)>;
    using Function = std::function<void(const qdr::Ref<T>&)>;

    QdrTypedGroup() = default;
    void construct(std::int32_t maxSize_ = 0) {
        _marker = 0;
        length = 0;
        QdrBasic::construct();
        _members.clear();
        _hasMembers = true;
        set_maxSize(maxSize_);
        quadrilloType = TYPE_GROUP;
    }

    const QdrClass* get_qdrClass() const override { return QdrClass::of<QdrTypedGroup<T>>(); }

    // Null once the group is destroyed.
    Members* get_members() noexcept { return _hasMembers ? &_members : nullptr; }
    std::int32_t get_maxSize() const noexcept { return maxSize; }

    std::size_t get_memberCount() const override { return _hasMembers ? _members.size() : 0; }
    QdrBasic* memberAt(std::size_t index) const override {
        return (_hasMembers && index < _members.size()) ? _members[index].get() : nullptr;
    }
    bool clearSlot(std::size_t index) override {
        if (!_hasMembers || index >= _members.size()) {
            return false;
        }
        _members[index] = nullptr;
        return true;
    }

    void destroy() override {
        QdrBasic::destroy();
        if (!_hasMembers) {
            return;
        }
        for (std::size_t i = 0; i < limit(); ++i) {
            qdr::Ref<T> member = _members[i];
            if (member) {
                member->destroy();
            }
        }
        _members.clear();
        _hasMembers = false;
    }

    // The frame's two walks touch no member's count: the scope keeps alive whatever loses its last
    // reference meanwhile (the member running, the group itself) until the outermost walk is over.
    void update(double elapsed) override {
        const QdrReleaseScope scope;
        for (std::size_t i = 0; i < limit(); ++i) {
            prefetchAhead(i, FramePass::Update);
            T* member = _members[i].get();
            if (member && member->get_exists() && member->get_active()) {
                member->update(elapsed);
            }
        }
    }

    void draw() override {
        const QdrReleaseScope scope;
        for (std::size_t i = 0; i < limit(); ++i) {
            prefetchAhead(i, FramePass::Draw);
            T* member = _members[i].get();
            if (member && member->get_exists() && member->get_visible()) {
                member->draw();
            }
        }
    }

    void kill() override {
        for (std::size_t i = 0; i < limit(); ++i) {
            qdr::Ref<T> member = _members[i];
            if (member && member->get_exists()) {
                member->kill();
            }
        }
        QdrBasic::kill();
    }

    void revive() override {
        for (std::size_t i = 0; i < limit(); ++i) {
            qdr::Ref<T> member = _members[i];
            if (member && !member->get_exists()) {
                member->revive();
            }
        }
        QdrBasic::revive();
    }

    // Returns the object also when a full (or destroyed) group did not store it.
    virtual qdr::Ref<T> add(qdr::Ref<T> object) {
        if (!object) {
            return nullptr;
        }
        if (!_hasMembers || indexOf(object.get()) >= 0) {
            return object;
        }
        std::int32_t index = getFirstNull();
        if (index != -1) {
            _members[static_cast<std::size_t>(index)] = object;
            if (index >= length) {
                length = index + 1;
            }
            return object;
        }
        if (maxSize > 0 && length >= maxSize) {
            return object;
        }
        _members.push_back(object);
        ++length;
        return object;
    }

    // A negative position counts from the end (stopping at 0) and one past the end appends; the slot test
    // runs on the normalised position.
    virtual qdr::Ref<T> insert(std::int32_t position, qdr::Ref<T> object) {
        if (!object) {
            return nullptr;
        }
        if (!_hasMembers || indexOf(object.get()) >= 0) {
            return object;
        }
        auto size = static_cast<std::int64_t>(_members.size());
        std::int64_t pos = position < 0 ? std::max<std::int64_t>(size + position, 0)
                                        : std::min<std::int64_t>(position, size);
        if (pos < length && pos < size && !_members[static_cast<std::size_t>(pos)]) {
            _members[static_cast<std::size_t>(pos)] = object;
            return object;
        }
        if (maxSize == 0 || length < maxSize) {
            _members.insert(_members.begin() + static_cast<std::ptrdiff_t>(pos), object);
            ++length;
        }
        return object;
    }

    virtual qdr::Ref<T> recycle(const QdrClass* objectClass = nullptr, const Factory& objectFactory = nullptr,
                                bool force = false, bool revive = true) {
        if (maxSize > 0) {
            if (length < maxSize) {
                return recycleCreateObject(objectClass, objectFactory);
            }
            // The ring reuses the oldest slot, alive or not, whatever its class.
            qdr::Ref<T> basic = (_hasMembers && static_cast<std::size_t>(_marker) < _members.size())
                                    ? _members[static_cast<std::size_t>(_marker)]
                                    : nullptr;
            if (++_marker >= maxSize) {
                _marker = 0;
            }
            if (basic && revive) {
                basic->revive();
            }
            return basic;
        }
        qdr::Ref<T> basic = getFirstAvailable(objectClass, force);
        if (basic) {
            if (revive) {
                basic->revive();
            }
            return basic;
        }
        return recycleCreateObject(objectClass, objectFactory);
    }

    // The factory wins over the class. A class that does not make a T gives null.
    virtual qdr::Ref<T> recycleCreateObject(const QdrClass* objectClass = nullptr,
                                            const Factory& objectFactory = nullptr) {
        if (objectFactory) {
            return add(objectFactory());
        }
        if (objectClass) {
            return add(qdr::refCast<T>(objectClass->createInstance()));
        }
        return nullptr;
    }

    virtual qdr::Ref<T> remove(const qdr::Ref<T>& object, bool splice = false) {
        if (!_hasMembers || !object) {
            return nullptr;
        }
        std::int32_t index = indexOf(object.get());
        if (index < 0) {
            return nullptr;
        }
        qdr::Ref<T> removed = object;
        if (splice) {
            _members.erase(_members.begin() + index);
            if (length > 0) {
                --length;
            }
        } else {
            _members[static_cast<std::size_t>(index)] = nullptr;
        }
        return removed;
    }

    virtual qdr::Ref<T> replace(const qdr::Ref<T>& oldObject, qdr::Ref<T> newObject) {
        if (!_hasMembers || !oldObject) {
            return nullptr;
        }
        std::int32_t index = indexOf(oldObject.get());
        if (index < 0) {
            return nullptr;
        }
        _members[static_cast<std::size_t>(index)] = newObject;
        return newObject;
    }

    // Nulls sort after every member; the comparator only ever sees two members. Equal members keep their
    // order.
    virtual void sort(const Comparator& function, std::int32_t order = -1) {
        if (!_hasMembers || !function) {
            return;
        }
        std::stable_sort(_members.begin(), _members.end(), [&](const qdr::Ref<T>& a, const qdr::Ref<T>& b) {
            if (!a || !b) {
                return a && !b;
            }
            return function(order, a, b) < 0;
        });
    }

    virtual qdr::Ref<T> getFirstAvailable(const QdrClass* objectClass = nullptr, bool force = false) {
        for (std::size_t i = 0; i < limit(); ++i) {
            qdr::Ref<T> member = _members[i];
            if (member && !member->get_exists() && matchesClass(*member, objectClass, force)) {
                return member;
            }
        }
        return nullptr;
    }

    virtual std::int32_t getFirstNull() {
        for (std::size_t i = 0; i < limit(); ++i) {
            if (!_members[i]) {
                return static_cast<std::int32_t>(i);
            }
        }
        return -1;
    }

    virtual qdr::Ref<T> getFirstExisting() {
        return firstWhere([](T& m) { return m.get_exists(); });
    }
    virtual qdr::Ref<T> getFirstAlive() {
        return firstWhere([](T& m) { return m.get_exists() && m.get_alive(); });
    }
    virtual qdr::Ref<T> getFirstDead() {
        return firstWhere([](T& m) { return !m.get_alive(); });
    }

    // -1 when the group has no member at all.
    virtual std::int32_t countLiving() {
        return countWhere([](T& m) { return m.get_exists() && m.get_alive(); });
    }
    virtual std::int32_t countDead() {
        return countWhere([](T& m) { return !m.get_alive(); });
    }

    // Any slot from start to end inclusive (null slots included); an end below 1 means the length.
    virtual qdr::Ref<T> getRandom(std::int32_t startIndex = 0, std::int32_t endIndex = 0) {
        if (startIndex < 0) {
            startIndex = 0;
        }
        if (endIndex < 1) {
            endIndex = length;
        }
        if (!_hasMembers) {
            return nullptr;
        }
        std::optional<qdr::Ref<T>> picked =
            QdrEngineState::random()->getObject(_members, nullptr, startIndex, endIndex);
        return picked ? *picked : nullptr;
    }

    // Lets go of the members without destroying them.
    virtual void clear() {
        length = 0;
        if (_hasMembers) {
            QdrArrayUtil::clearArray(_members);
        }
    }

    virtual QdrTypedGroupIterator<T> iterator(Filter filter = nullptr) {
        return QdrTypedGroupIterator<T>(get_members(), std::move(filter),
                                        qdr::keepAlive<QdrRefCounted>(this));
    }

    virtual void forEach(const Function& function, bool recurse = false) {
        walk(Walk::All, nullptr, function, recurse);
    }
    virtual void forEachAlive(const Function& function, bool recurse = false) {
        walk(Walk::Alive, nullptr, function, recurse);
    }
    virtual void forEachDead(const Function& function, bool recurse = false) {
        walk(Walk::Dead, nullptr, function, recurse);
    }
    virtual void forEachExists(const Function& function, bool recurse = false) {
        walk(Walk::Exists, nullptr, function, recurse);
    }
    virtual void forEachOfType(const QdrClass* objectClass, const Function& function, bool recurse = false) {
        walk(Walk::OfType, objectClass, function, recurse);
    }

    // The absolute value of the argument; trimming destroys the members beyond the new size.
    virtual std::int32_t set_maxSize(std::int32_t size) {
        maxSize = size == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max()
                                                                   : (size < 0 ? -size : size);
        if (_marker >= maxSize) {
            _marker = 0;
        }
        if (maxSize == 0 || !_hasMembers || maxSize >= length) {
            return maxSize;
        }
        for (std::size_t i = static_cast<std::size_t>(maxSize); i < limit(); ++i) {
            qdr::Ref<T> member = _members[i];
            if (member) {
                member->destroy();
            }
        }
        QdrArrayUtil::setLength(_members, maxSize);
        length = static_cast<std::int32_t>(_members.size());
        return maxSize;
    }

protected:
    std::int32_t maxSize = 0;
    std::int32_t _marker = 0;

private:
    // Cache hints for the members ahead of a walk at `index`, in three stages a few members apart: the line
    // that holds a member's class, then (its class known) the fields the pass reads, then (those fields
    // read) the objects they point to, far enough ahead to cover a trip to memory. A group whose members'
    // data stay in the core's own cache (about a thousand sprites fill it) gains nothing from them.
    void prefetchAhead(std::size_t index, FramePass pass) const {
        static constexpr std::size_t kClassAhead = 10;
        static constexpr std::size_t kFieldsAhead = 7;
        static constexpr std::size_t kPartsAhead = 3;
        static constexpr std::size_t kCachedGroup = 1024;
        const std::size_t end = limit();
        if (end < kCachedGroup) {
            return;
        }
        if (index + kClassAhead < end) {
            qdr::prefetch(_members[index + kClassAhead].get());
        }
        if (index + kFieldsAhead < end && _members[index + kFieldsAhead]) {
            _members[index + kFieldsAhead]->prefetchFields(pass);
        }
        if (index + kPartsAhead < end && _members[index + kPartsAhead]) {
            _members[index + kPartsAhead]->prefetchParts(pass);
        }
    }

    std::size_t limit() const {
        if (!_hasMembers || length <= 0) {
            return 0;
        }
        // The length is public and a member's callback may change it or the array between two steps, so
        // walks re-read both; slots past the array count as empty, as memberAt has them.
        return std::min(static_cast<std::size_t>(length), _members.size());
    }

    std::int32_t indexOf(const T* object) const {
        for (std::size_t i = 0; i < _members.size(); ++i) {
            if (_members[i].get() == object) {
                return static_cast<std::int32_t>(i);
            }
        }
        return -1;
    }

    // With force the member's own registered class must be the class itself, so subclasses do not match.
    static bool matchesClass(T& member, const QdrClass* objectClass, bool force) {
        if (!objectClass) {
            return true;
        }
        if (!objectClass->isInstance(&member)) {
            return false;
        }
        if (!force) {
            return true;
        }
        const QdrClass* own = QdrClass::of(&member);
        return own && own->get_name() == objectClass->get_name();
    }

    template <class Pred> qdr::Ref<T> firstWhere(Pred pred) {
        for (std::size_t i = 0; i < limit(); ++i) {
            qdr::Ref<T> member = _members[i];
            if (member && pred(*member)) {
                return member;
            }
        }
        return nullptr;
    }

    template <class Pred> std::int32_t countWhere(Pred pred) {
        std::int32_t count = 0;
        bool any = false;
        for (std::size_t i = 0; i < limit(); ++i) {
            qdr::Ref<T> member = _members[i];
            if (member) {
                any = true;
                if (pred(*member)) {
                    ++count;
                }
            }
        }
        return any ? count : -1;
    }

    void walk(Walk kind, const QdrClass* objectClass, const Function& function, bool recurse) {
        if (!function) {
            return;
        }
        walkGroup(
            *this, kind, objectClass,
            [&function](QdrBasic* basic) {
                if constexpr (std::is_same_v<T, QdrBasic>) {
                    function(qdr::self<T>(basic));
                } else if (auto* typed = dynamic_cast<T*>(basic)) {
                    function(qdr::self<T>(typed));
                }
            },
            recurse);
    }

    Members _members;
    bool _hasMembers = true;
};
