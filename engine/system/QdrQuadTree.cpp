/*
 * Finds overlapping pairs by sorting objects into a tree of quartered rectangles and comparing
 * only those that share a node. A query takes a root from the free list, loads one or two operands
 * into it, executes it and destroys it, which puts the trees and list nodes back for reuse.
 * Insertion and comparison are recursive and pass their current object, edges, target list and
 * callbacks through one shared Statics, so only one query can run at a time. The division count
 * must be set before the root is reset, because the smallest node size is worked out there.
 */
#include "engine/system/QdrQuadTree.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/QdrCollisionTable.h"
#include "engine/QdrObject.h"
#include "engine/group/QdrTypedGroupBase.h"
#include "engine/system/QdrLinkedList.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/util/QdrDestroyUtil.h"
#include "engine/util/QdrError.h"

#include <cmath>
#include <utility>

// Working state shared by every tree. The recursive insert takes its object, edges and list from
// here instead of from arguments, so add must fill them all before it calls addObject. The cached
// count must match the length of the chain that starts at cachedTreesHead.
struct QdrQuadTree::Statics {
    std::int32_t divisions = 0;
    std::int32_t min = 0;
    qdr::Ref<QdrObject> object;
    double objectLeftEdge = 0;
    double objectTopEdge = 0;
    double objectRightEdge = 0;
    double objectBottomEdge = 0;
    std::int32_t list = A_LIST;
    bool useBothLists = false;
    ProcessCallback processingCallback;
    NotifyCallback notifyCallback;
    QdrLinkedList* iterator = nullptr;
    double objectHullX = 0;
    double objectHullY = 0;
    double objectHullWidth = 0;
    double objectHullHeight = 0;
    double checkObjectHullX = 0;
    double checkObjectHullY = 0;
    double checkObjectHullWidth = 0;
    double checkObjectHullHeight = 0;
    std::int32_t numCachedQuadTrees = 0;
    qdr::Ref<QdrQuadTree> cachedTreesHead;
    bool running = false;
};

// A base slot: its free list of trees takes back what the state drops. Emptied tree by tree first.
QDR_BASE_SLOT QdrStaticSlot<QdrQuadTree::Statics> QdrQuadTree::staticsSlot{"QdrQuadTree::statics",
                                                                           [] { return Statics(); },
                                                                           [](Statics& s) {
                                                                               clearCache();
                                                                               // Replacing the whole struct also lets go of the
                                                                               // last object and of whatever the callbacks
                                                                               // captured.
                                                                               s = Statics();
                                                                           },
                                                                           QdrStaticRegistry::Kind::BASE};

QdrQuadTree::Statics& QdrQuadTree::statics() {
    return staticsSlot.value;
}

namespace {

// The trees, lists and the current pair are shared by every query: a second one started from a callback
// would rebuild them under the first. That is the caller's mistake, so it raises in every build; the
// outer query unwinds and leaves the tree ready for the next one.
void refuseNestedQuery() {
    if (QdrQuadTree::get_queryRunning()) {
        throw QdrError("QdrQuadTree: an overlap query cannot start inside another query's callback.");
    }
}

} // namespace

// Frees the chain in a loop, since letting each destructor release the next would use stack for
// every tree. Each tree's next is moved out before the tree is dropped. The loop stops at the
// first tree that something else still holds, which keeps the rest of the chain alive.
QdrQuadTree::~QdrQuadTree() {
    qdr::Ref<QdrQuadTree> rest = std::move(next);
    while (rest && rest->refCount() == 1) {
        qdr::Ref<QdrQuadTree> after = std::move(rest->next);
        rest = std::move(after);
    }
}

// A new tree goes through the same reset as a recycled one, so both start in the same state.
void QdrQuadTree::construct(double x_, double y_, double width_, double height_, QdrQuadTree* parent) {
    QdrRect::construct();
    reset(x_, y_, width_, height_, parent);
}

const QdrClass* QdrQuadTree::get_qdrClass() const {
    return QdrClass::of<QdrQuadTree>();
}

std::int32_t QdrQuadTree::get_divisions() noexcept {
    return statics().divisions;
}

// Takes effect at the next reset of a root; trees already built keep the size limit they were made
// with.
std::int32_t QdrQuadTree::set_divisions(std::int32_t value) noexcept {
    statics().divisions = value;
    return value;
}

std::int32_t QdrQuadTree::get_min() noexcept {
    return statics().min;
}

std::int32_t QdrQuadTree::get_NUM_CACHED_QUAD_TREES() noexcept {
    return statics().numCachedQuadTrees;
}

bool QdrQuadTree::get_queryRunning() noexcept {
    return statics().running;
}

// Returns true when at least one pair overlapped and was accepted by the process callback. Without
// a first operand there is nothing to compare and the result is false.
bool QdrQuadTree::overlap(const QdrRect& bounds, std::int32_t divisions, QdrBasic* objectOrGroup1,
                          QdrBasic* objectOrGroup2, const NotifyCallback& notifyCallback,
                          const ProcessCallback& processCallback) {
    refuseNestedQuery();
    if (!objectOrGroup1) {
        return false;
    }
    // The same operand on both sides becomes a query of one list against itself. With two equal
    // lists each pair would turn up twice in a node, as (a, b) and as (b, a).
    if (objectOrGroup2 == objectOrGroup1) {
        objectOrGroup2 = nullptr;
    }
    // Has to come before recycle, whose reset of the root reads the division count.
    set_divisions(divisions);
    qdr::Ref<QdrQuadTree> root = recycle(bounds.x, bounds.y, bounds.width, bounds.height, nullptr);
    // The tree goes back to the cache even when a callback throws.
    struct Release {
        // Declared after root, so it is destroyed first, while root still holds the tree. It is in
        // place before load, so a throw there also returns the tree.
        qdr::Ref<QdrQuadTree>& tree;
        ~Release() { tree->destroy(); }
    } release{root};
    root->load(objectOrGroup1, objectOrGroup2, notifyCallback, processCallback);
    return root->execute();
}

// Takes the head of the free list if there is one and makes a new tree otherwise. A null parent
// makes a root, which sets the size limit for the whole query.
qdr::Ref<QdrQuadTree> QdrQuadTree::recycle(double x, double y, double width, double height,
                                           QdrQuadTree* parent) {
    Statics& s = statics();
    if (s.cachedTreesHead) {
        qdr::Ref<QdrQuadTree> tree = s.cachedTreesHead;
        s.cachedTreesHead = tree->next;
        --s.numCachedQuadTrees;
        tree->reset(x, y, width, height, parent);
        return tree;
    }
    return qdr::make<QdrQuadTree>(x, y, width, height, parent);
}

void QdrQuadTree::clearCache() {
    Statics& s = statics();
    while (s.cachedTreesHead) {
        qdr::Ref<QdrQuadTree> tree = s.cachedTreesHead;
        s.cachedTreesHead = tree->next;
        // Cutting the link first means that dropping this tree frees one tree and not the chain
        // behind it.
        tree->next = nullptr;
    }
    s.numCachedQuadTrees = 0;
}

// A list begins as one node without an object, so the first append fills that node and later ones
// link a new node. Three appends therefore give three nodes, and a head with a null object means
// an empty list. The tail is passed by reference so that the tree's own tail moves along.
void QdrQuadTree::appendTo(qdr::Ref<QdrLinkedList>& tail, const qdr::Ref<QdrObject>& object) {
    if (tail->object) {
        qdr::Ref<QdrLinkedList> node = QdrLinkedList::recycle();
        tail->next = node;
        tail = std::move(node);
    }
    tail->object = object;
}

// Prepares a tree for its rectangle. A child starts with a copy of its parent's lists, so that
// objects covering the parent are also compared with those placed deeper down.
void QdrQuadTree::reset(double x_, double y_, double width_, double height_, QdrQuadTree* parent) {
    Statics& s = statics();
    x = x_;
    y = y_;
    width = width_;
    height = height_;
    exists = true;
    // Head and tail start as the same empty node, which appendTo relies on.
    _headA = _tailA = QdrLinkedList::recycle();
    _headB = _tailB = QdrLinkedList::recycle();
    if (parent) {
        if (parent->_headA && parent->_headA->object) {
            // The objects are put in new nodes because the child's list will grow differently from
            // the parent's.
            for (QdrLinkedList* node = parent->_headA.get(); node; node = node->next.get()) {
                appendTo(_tailA, node->object);
            }
        }
        if (parent->_headB && parent->_headB->object) {
            for (QdrLinkedList* node = parent->_headB.get(); node; node = node->next.get()) {
                appendTo(_tailB, node->object);
            }
        }
    } else {
        // A division count below 1 would divide by zero; one division means "no limit but the root".
        std::int32_t divisions = s.divisions < 1 ? 1 : s.divisions;
        // The limit is the average side divided by the divisions. An 800 x 600 root with 6
        // divisions gives 1400 / 12, rounded down to 116.
        s.min = qdr::toInt32(std::floor((width + height) / (2.0 * divisions)));
    }
    // One side above the limit is enough. With a limit of 116, nodes of 800 x 600, 400 x 300 and
    // 200 x 150 can be split, and those of 100 x 75 cannot.
    _canSubdivide = (width > s.min) || (height > s.min);
    // Children are made on demand by addToChild, so a null child means that nothing has been
    // placed in that quarter.
    _northWestTree = nullptr;
    _northEastTree = nullptr;
    _southEastTree = nullptr;
    _southWestTree = nullptr;
    _leftEdge = x;
    _rightEdge = x + width;
    _halfWidth = width * 0.5;
    _midpointX = _leftEdge + _halfWidth;
    _topEdge = y;
    _bottomEdge = y + height;
    _halfHeight = height * 0.5;
    _midpointY = _topEdge + _halfHeight;
}

// Fills the tree and stores the callbacks for execute. Without a second operand list B stays empty
// and list A is compared with itself.
void QdrQuadTree::load(QdrBasic* objectOrGroup1, QdrBasic* objectOrGroup2, NotifyCallback notifyCallback,
                       ProcessCallback processCallback) {
    Statics& s = statics();
    refuseNestedQuery();
    add(objectOrGroup1, A_LIST);
    if (objectOrGroup2) {
        add(objectOrGroup2, B_LIST);
        s.useBothLists = true;
    } else {
        s.useBothLists = false;
    }
    s.notifyCallback = std::move(notifyCallback);
    s.processingCallback = std::move(processCallback);
}

// Sorts an object, or the members of a group at any depth, into list A or B. Existing objects with
// no collision sides allowed are left out of the tree.
void QdrQuadTree::add(QdrBasic* objectOrGroup, std::int32_t list) {
    Statics& s = statics();
    s.list = list;
    const QdrCollisionTable::Side side = QdrCollisionTable::resolve(objectOrGroup);
    if (QdrTypedGroupBase* group = side.group) {
        std::int32_t length = group->length;
        QdrCollisionTable::Members members;
        for (std::int32_t i = 0; i < length; ++i) {
            QdrBasic* basic = group->memberAt(static_cast<std::size_t>(i));
            // A nested group that does not exist is skipped together with its members.
            if (!basic || !basic->get_exists()) {
                continue;
            }
            const QdrCollisionTable::Side inner = members.resolve(basic);
            if (inner.group) {
                // The nested call sets the shared list to the same value, so the loop can go on
                // afterwards without restoring it.
                add(basic, list);
            } else if (QdrObject* member = inner.object) {
                // Members that are neither groups nor objects take no part.
                s.object = qdr::self<QdrObject>(member);
                if (member->get_allowCollisions() != 0) {
                    s.objectLeftEdge = member->get_x();
                    s.objectTopEdge = member->get_y();
                    s.objectRightEdge = member->get_x() + member->get_width();
                    s.objectBottomEdge = member->get_y() + member->get_height();
                    addObject();
                }
            }
        }
        return;
    }
    QdrObject* object = side.object;
    if (!object) {
        return;
    }
    s.object = qdr::self<QdrObject>(object);
    if (object->get_exists() && object->get_allowCollisions() != 0) {
        s.objectLeftEdge = object->get_x();
        s.objectTopEdge = object->get_y();
        s.objectRightEdge = object->get_x() + object->get_width();
        s.objectBottomEdge = object->get_y() + object->get_height();
        addObject();
    }
}

// The corner given is the child's top left, and its size is half of this node's. A child made here
// copies this node's lists in reset, so it also gets the objects that were added before it
// existed.
void QdrQuadTree::addToChild(qdr::Ref<QdrQuadTree>& child, double childX, double childY) {
    if (!child) {
        child = recycle(childX, childY, _halfWidth, _halfHeight, this);
    }
    child->addObject();
}

// Places the current object by its edges. It stays here if the node cannot be split or the object
// covers it entirely, goes to one child if it lies strictly inside that quarter, and otherwise
// goes to every quarter it touches. An object outside a node that can be split matches no quarter
// and is not added.
void QdrQuadTree::addObject() {
    const Statics& s = statics();
    if (!_canSubdivide || (_leftEdge >= s.objectLeftEdge && s.objectRightEdge >= _rightEdge &&
                           _topEdge >= s.objectTopEdge && s.objectBottomEdge >= _bottomEdge)) {
        addToList();
        return;
    }
    // In an 800 x 600 node at the origin the midpoints are 400 and 300, so an object spanning 10
    // to 50 on both axes goes to the north-west child alone.
    if (s.objectLeftEdge > _leftEdge && s.objectRightEdge < _midpointX) {
        if (s.objectTopEdge > _topEdge && s.objectBottomEdge < _midpointY) {
            addToChild(_northWestTree, _leftEdge, _topEdge);
            return;
        }
        if (s.objectTopEdge > _midpointY && s.objectBottomEdge < _bottomEdge) {
            addToChild(_southWestTree, _leftEdge, _midpointY);
            return;
        }
    }
    if (s.objectLeftEdge > _midpointX && s.objectRightEdge < _rightEdge) {
        if (s.objectTopEdge > _topEdge && s.objectBottomEdge < _midpointY) {
            addToChild(_northEastTree, _midpointX, _topEdge);
            return;
        }
        if (s.objectTopEdge > _midpointY && s.objectBottomEdge < _bottomEdge) {
            addToChild(_southEastTree, _midpointX, _midpointY);
            return;
        }
    }
    // Reached when the object crosses a midpoint or meets an edge. In the same node, one spanning
    // 390 to 410 across and 10 to 50 down goes to both northern children. These tests are
    // separate, not exclusive, so up to four children can receive it.
    if (s.objectRightEdge > _leftEdge && s.objectLeftEdge < _midpointX && s.objectBottomEdge > _topEdge &&
        s.objectTopEdge < _midpointY) {
        addToChild(_northWestTree, _leftEdge, _topEdge);
    }
    if (s.objectRightEdge > _midpointX && s.objectLeftEdge < _rightEdge && s.objectBottomEdge > _topEdge &&
        s.objectTopEdge < _midpointY) {
        addToChild(_northEastTree, _midpointX, _topEdge);
    }
    if (s.objectRightEdge > _midpointX && s.objectLeftEdge < _rightEdge && s.objectBottomEdge > _midpointY &&
        s.objectTopEdge < _bottomEdge) {
        addToChild(_southEastTree, _midpointX, _midpointY);
    }
    if (s.objectRightEdge > _leftEdge && s.objectLeftEdge < _midpointX && s.objectBottomEdge > _midpointY &&
        s.objectTopEdge < _bottomEdge) {
        addToChild(_southWestTree, _leftEdge, _midpointY);
    }
}

// Adds the current object here and in every child below. Existing children took their copy of the
// lists earlier and would miss it, while children made later copy it in reset. Together these keep
// the rule that a child's lists hold everything its parent's do.
void QdrQuadTree::addToList() {
    const Statics& s = statics();
    appendTo(s.list == A_LIST ? _tailA : _tailB, s.object);
    if (!_canSubdivide) {
        return;
    }
    if (_northWestTree) {
        _northWestTree->addToList();
    }
    if (_northEastTree) {
        _northEastTree->addToList();
    }
    if (_southEastTree) {
        _southEastTree->addToList();
    }
    if (_southWestTree) {
        _southWestTree->addToList();
    }
}

// Compares the pairs of this node, then those of its children, and returns whether any was
// accepted. An object can be listed in several nodes, so the callbacks may see the same pair more
// than once in a query.
bool QdrQuadTree::execute() {
    Statics& s = statics();
    // Only the outermost call sets and clears the running flag; the calls for children find it set
    // and leave it alone.
    bool outerQuery = !s.running;
    if (outerQuery) {
        s.running = true;
    }
    struct Done {
        Statics& s;
        bool outer;
        // Runs on a throw as well, so a failing callback does not leave later queries refused.
        ~Done() {
            if (outer) {
                s.running = false;
                s.iterator = nullptr;
            }
        }
    } done{s, outerQuery};

    bool overlapProcessed = false;
    // An empty list A gives no pairs here, but the children are still visited, since objects that
    // fit a quarter are listed only there.
    if (_headA && _headA->object) {
        for (qdr::Ref<QdrLinkedList> node = _headA; node; node = node->next) {
            s.object = node->object;
            // With one list the partner search starts after the current node, so a, b, c gives (a,
            // b), (a, c) and (b, c). With two lists each object of A meets the whole of B.
            s.iterator = s.useBothLists ? _headB.get() : node->next.get();
            // Existence and collision sides are tested again because a callback may have changed
            // them since the object was loaded.
            if (s.object && s.object->get_exists() && s.object->get_allowCollisions() > 0 && s.iterator &&
                s.iterator->object && overlapNode()) {
                overlapProcessed = true;
            }
        }
    }
    // An earlier hit does not end the search: every child has to run so that its pairs reach the
    // callbacks.
    if (_northWestTree && _northWestTree->execute()) {
        overlapProcessed = true;
    }
    if (_northEastTree && _northEastTree->execute()) {
        overlapProcessed = true;
    }
    if (_southEastTree && _southEastTree->execute()) {
        overlapProcessed = true;
    }
    if (_southWestTree && _southWestTree->execute()) {
        overlapProcessed = true;
    }
    return overlapProcessed;
}

// Compares the current object with each object from the iterator onward. It uses hulls that cover
// both the present box and the one at the last position, so a fast object is not missed between
// two steps.
bool QdrQuadTree::overlapNode() {
    Statics& s = statics();
    if (!s.object) {
        return false;
    }
    QdrObject& object = *s.object;
    double objectX = object.get_x();
    double objectY = object.get_y();
    // Without a last position the object counts as unmoved and its hull is its present box.
    double lastX = object.last ? object.last->get_x() : objectX;
    double lastY = object.last ? object.last->get_y() : objectY;
    // The hull starts at the smaller coordinate and is longer by the distance moved. An object 10
    // wide that went from x 0 to x 30 gets a hull from 0 to 40. It is worked out once, so a
    // callback that moves the object does not change it for the rest of this list.
    s.objectHullX = objectX < lastX ? objectX : lastX;
    s.objectHullY = objectY < lastY ? objectY : lastY;
    s.objectHullWidth = object.get_width() + std::abs(objectX - lastX);
    s.objectHullHeight = object.get_height() + std::abs(objectY - lastY);

    bool overlapProcessed = false;
    while (s.iterator) {
        // The list node holds the object for the whole query, so a plain pointer is enough here.
        QdrObject* checkObject = s.iterator->object.get();
        // An object that belongs to both operands would meet itself here, so it is skipped.
        if (!checkObject || checkObject == &object || !checkObject->get_exists() ||
            checkObject->get_allowCollisions() <= 0) {
            s.iterator = s.iterator->next.get();
            continue;
        }
        double checkX = checkObject->get_x();
        double checkY = checkObject->get_y();
        double checkLastX = checkObject->last ? checkObject->last->get_x() : checkX;
        double checkLastY = checkObject->last ? checkObject->last->get_y() : checkY;
        s.checkObjectHullX = checkX < checkLastX ? checkX : checkLastX;
        s.checkObjectHullY = checkY < checkLastY ? checkY : checkLastY;
        s.checkObjectHullWidth = checkObject->get_width() + std::abs(checkX - checkLastX);
        s.checkObjectHullHeight = checkObject->get_height() + std::abs(checkY - checkLastY);
        // The comparisons are strict, so hulls that only touch do not overlap: 0 to 40 and 40 to
        // 50 are apart.
        if (s.objectHullX + s.objectHullWidth > s.checkObjectHullX &&
            s.objectHullX < s.checkObjectHullX + s.checkObjectHullWidth &&
            s.objectHullY + s.objectHullHeight > s.checkObjectHullY &&
            s.objectHullY < s.checkObjectHullY + s.checkObjectHullHeight) {
            // Without a process callback every overlapping pair is accepted. When it returns
            // false, the pair is neither notified nor counted in the result.
            if (!s.processingCallback || s.processingCallback(object, *checkObject)) {
                overlapProcessed = true;
                if (s.notifyCallback) {
                    s.notifyCallback(object, *checkObject);
                }
            }
        }
        if (s.iterator) {
            s.iterator = s.iterator->next.get();
        }
    }
    return overlapProcessed;
}

// Returns the lists, the children and then this tree to their free lists, and clears the shared
// object and callbacks so that nothing from the query is kept alive.
void QdrQuadTree::destroy() {
    Statics& s = statics();
    // Destroying a head frees its whole chain, tail included, so the tails below are already
    // marked free when their turn comes.
    _headA = QdrDestroyUtil::destroy(_headA);
    _headB = QdrDestroyUtil::destroy(_headB);
    _tailA = QdrDestroyUtil::destroy(_tailA);
    _tailB = QdrDestroyUtil::destroy(_tailB);
    _northWestTree = QdrDestroyUtil::destroy(_northWestTree);
    _northEastTree = QdrDestroyUtil::destroy(_northEastTree);
    _southWestTree = QdrDestroyUtil::destroy(_southWestTree);
    _southEastTree = QdrDestroyUtil::destroy(_southEastTree);
    s.object = nullptr;
    s.processingCallback = nullptr;
    s.notifyCallback = nullptr;
    if (!exists) {
        return; // already on the free list
    }
    // Cleared before the tree is linked in, so a second destroy stops at the test above. Linking
    // it twice would make the chain point back to itself and count the tree twice.
    exists = false;
    qdr::Ref<QdrQuadTree> self = qdr::self(this);
    next = s.cachedTreesHead;
    s.cachedTreesHead = std::move(self);
    ++s.numCachedQuadTrees;
}
