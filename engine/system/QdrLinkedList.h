#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/util/IQdrDestroyable.h"

#include <cstddef>
#include <cstdint>

class QdrObject;

/// One node of the quad tree's object lists. Nodes are recycled through a class-wide free list linked by
/// `next`: destroying the head of a chain puts the whole chain there in its own order.
class QdrLinkedList : public QdrRefCounted, public IQdrDestroyable {
public:
    QdrLinkedList() = default;
    ~QdrLinkedList() override;
    // From a slab of their own, each on a cache line: an overlap query reads a node's object and next for
    // every pair, and a node across two lines would cost two. A subclass of another size uses the ordinary
    // heap, as does every node in a sanitizer build.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    QdrLinkedList(const QdrLinkedList&) = delete;
    QdrLinkedList& operator=(const QdrLinkedList&) = delete;

    const QdrClass* get_qdrClass() const override;

    qdr::Ref<QdrObject> object;
    qdr::Ref<QdrLinkedList> next;
    bool exists = true;

    // A free node (exists, no next) or a new one.
    static qdr::Ref<QdrLinkedList> recycle();
    // Drops every free node.
    static void clearCache();
    static std::int32_t get_NUM_CACHED_QDR_LIST() noexcept { return cachedCount(); }

    // Frees this node and the in-use nodes after it, iteratively (a list may hold thousands of objects).
    void destroy() override;

private:
    static qdr::Ref<QdrLinkedList>& cachedHead();
    static std::int32_t& cachedCount();
};
