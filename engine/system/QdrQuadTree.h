#pragma once

#include "core/Ref.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrStaticSlot.h"

#include <cstdint>
#include <functional>

class QdrBasic;
class QdrLinkedList;
class QdrObject;

/// The broad phase of overlap and collision queries: it splits the world rectangle into quadrants on
/// demand, keeps the objects of the two sides of a query in two lists per node, and meets A against B (or
/// A against itself) node by node, comparing swept boxes (the area covered since the start of the step).
/// For each pair that overlaps the process callback gates and the notify callback hears.
///
/// A tree lives for one query and then goes onto a class-wide free list, as do its list nodes, so repeated
/// queries allocate nothing. The working state of a query is class-wide too, so queries cannot nest: one
/// started from inside a callback raises an error instead of corrupting the running one.
class QdrQuadTree : public QdrRect {
public:
    static constexpr std::int32_t A_LIST = 0;
    static constexpr std::int32_t B_LIST = 1;

    using NotifyCallback = std::function<void(QdrObject&, QdrObject&)>;
    using ProcessCallback = std::function<bool(QdrObject&, QdrObject&)>;

    QdrQuadTree() = default;
    ~QdrQuadTree() override;
    void construct(double x = 0, double y = 0, double width = 0, double height = 0,
                   QdrQuadTree* parent = nullptr);

    const QdrClass* get_qdrClass() const override;

    // The whole query the facade's overlap runs: the second side is dropped when it is the first, the
    // divisions are set, a root over the bounds is recycled, loaded, executed and destroyed. True when any
    // pair passed the gate. Nothing to test (no first side) answers false.
    static bool overlap(const QdrRect& bounds, std::int32_t divisions, QdrBasic* objectOrGroup1,
                        QdrBasic* objectOrGroup2 = nullptr, const NotifyCallback& notifyCallback = nullptr,
                        const ProcessCallback& processCallback = nullptr);

    static qdr::Ref<QdrQuadTree> recycle(double x, double y, double width, double height,
                                         QdrQuadTree* parent = nullptr);
    static void clearCache();

    // Divisions below 1 count as 1 when a root is sized.
    static std::int32_t get_divisions() noexcept;
    static std::int32_t set_divisions(std::int32_t value) noexcept;
    static std::int32_t get_min() noexcept;
    static std::int32_t get_NUM_CACHED_QUAD_TREES() noexcept;
    // True while a query's execute runs.
    static bool get_queryRunning() noexcept;

    bool exists = false;
    qdr::Ref<QdrQuadTree> next;

    virtual void reset(double x, double y, double width, double height, QdrQuadTree* parent = nullptr);
    virtual void load(QdrBasic* objectOrGroup1, QdrBasic* objectOrGroup2 = nullptr,
                      NotifyCallback notifyCallback = nullptr, ProcessCallback processCallback = nullptr);
    virtual void add(QdrBasic* objectOrGroup, std::int32_t list);
    virtual void addObject();
    virtual void addToList();
    virtual bool execute();
    virtual bool overlapNode();
    void destroy() override;

    bool get_canSubdivide() const noexcept { return _canSubdivide; }
    // Children, null until an object needs them (for tests and tools).
    QdrQuadTree* get_northWestTree() const noexcept { return _northWestTree.get(); }
    QdrQuadTree* get_northEastTree() const noexcept { return _northEastTree.get(); }
    QdrQuadTree* get_southEastTree() const noexcept { return _southEastTree.get(); }
    QdrQuadTree* get_southWestTree() const noexcept { return _southWestTree.get(); }
    QdrLinkedList* get_headA() const noexcept { return _headA.get(); }
    QdrLinkedList* get_headB() const noexcept { return _headB.get(); }

private:
    struct Statics;
    static Statics& statics();
    static QdrStaticSlot<Statics> staticsSlot;
    void addToChild(qdr::Ref<QdrQuadTree>& child, double childX, double childY);
    static void appendTo(qdr::Ref<QdrLinkedList>& tail, const qdr::Ref<QdrObject>& object);

    bool _canSubdivide = false;
    qdr::Ref<QdrLinkedList> _headA;
    qdr::Ref<QdrLinkedList> _tailA;
    qdr::Ref<QdrLinkedList> _headB;
    qdr::Ref<QdrLinkedList> _tailB;
    qdr::Ref<QdrQuadTree> _northWestTree;
    qdr::Ref<QdrQuadTree> _northEastTree;
    qdr::Ref<QdrQuadTree> _southEastTree;
    qdr::Ref<QdrQuadTree> _southWestTree;
    double _leftEdge = 0;
    double _rightEdge = 0;
    double _topEdge = 0;
    double _bottomEdge = 0;
    double _halfWidth = 0;
    double _halfHeight = 0;
    double _midpointX = 0;
    double _midpointY = 0;
};
