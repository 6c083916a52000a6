#include "engine/system/QdrLinkedList.h"

#include "core/QdrClass.h"
#include "core/QdrPrefetch.h"
#include "core/QdrSlab.h"
#include "engine/QdrObject.h"
#include "engine/system/QdrStaticSlot.h"

#include <utility>

void* QdrLinkedList::operator new(std::size_t size) {
    return QdrSlab::of<QdrLinkedList, qdr::kCacheLine>().allocate(size);
}

void QdrLinkedList::operator delete(void* p, std::size_t size) noexcept {
    QdrSlab::of<QdrLinkedList, qdr::kCacheLine>().deallocate(p, size);
}

QdrLinkedList::~QdrLinkedList() {
    // Unlink the rest of the chain one node at a time instead of one destructor inside the next.
    qdr::Ref<QdrLinkedList> rest = std::move(next);
    while (rest && rest->refCount() == 1) {
        qdr::Ref<QdrLinkedList> after = std::move(rest->next);
        rest = std::move(after);
    }
}

const QdrClass* QdrLinkedList::get_qdrClass() const {
    return QdrClass::of<QdrLinkedList>();
}

namespace {
// Emptied node by node (clearCache): dropping a long chain at once would recurse down it.
QDR_BASE_SLOT QdrStaticSlot<qdr::Ref<QdrLinkedList>> linkedListCachedHead{
    "QdrLinkedList::cachedHead", [] { return qdr::Ref<QdrLinkedList>(); },
    [](qdr::Ref<QdrLinkedList>&) { QdrLinkedList::clearCache(); }, QdrStaticRegistry::Kind::BASE};
QDR_BASE_SLOT QdrStaticSlot<std::int32_t> linkedListCachedCount{
    "QdrLinkedList::cachedCount", [] { return 0; }, QdrStaticRegistry::Kind::BASE};
} // namespace

qdr::Ref<QdrLinkedList>& QdrLinkedList::cachedHead() {
    return linkedListCachedHead.value;
}

std::int32_t& QdrLinkedList::cachedCount() {
    return linkedListCachedCount.value;
}

qdr::Ref<QdrLinkedList> QdrLinkedList::recycle() {
    qdr::Ref<QdrLinkedList>& head = cachedHead();
    if (head) {
        qdr::Ref<QdrLinkedList> node = head;
        head = node->next;
        --cachedCount();
        node->exists = true;
        node->next = nullptr;
        return node;
    }
    return qdr::make<QdrLinkedList>();
}

void QdrLinkedList::clearCache() {
    qdr::Ref<QdrLinkedList>& head = cachedHead();
    while (head) {
        qdr::Ref<QdrLinkedList> node = head;
        head = node->next;
        node->object = nullptr;
        node->next = nullptr;
    }
    cachedCount() = 0;
}

void QdrLinkedList::destroy() {
    if (!exists) {
        return;
    }
    // The chain already links its nodes in order: mark them free and hang the old free list after the
    // last in-use one, which is the order a destroy of each next-first would leave.
    QdrLinkedList* lastNode = this;
    std::int32_t count = 0;
    for (;;) {
        lastNode->object = nullptr;
        lastNode->exists = false;
        ++count;
        QdrLinkedList* after = lastNode->next.get();
        if (!after || !after->exists) {
            break;
        }
        lastNode = after;
    }
    qdr::Ref<QdrLinkedList> self = qdr::self(this);
    lastNode->next = cachedHead();
    cachedHead() = std::move(self);
    cachedCount() += count;
}
