#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/math/QdrPoint.h"
#include "engine/util/IQdrDestroyable.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

class QdrObject;

/// Steers one object along a list of nodes at a constant speed by setting its velocity (and, with
/// auto-rotation, its angle); it places the object itself only when it snaps it onto a reached node. The
/// object binds itself through its `set_path`; `object` is a plain back-link the object clears.
class QdrPath : public QdrRefCounted, public IQdrDestroyable {
public:
    static constexpr std::int32_t FORWARD = 0x0;
    static constexpr std::int32_t BACKWARD = 0x1;
    static constexpr std::int32_t LOOP_FORWARD = 0x10;
    static constexpr std::int32_t LOOP_BACKWARD = 0x100;
    static constexpr std::int32_t YOYO = 0x1000;
    static constexpr std::int32_t HORIZONTAL_ONLY = 0x10000;
    static constexpr std::int32_t VERTICAL_ONLY = 0x100000;

    using Nodes = std::vector<qdr::Ref<QdrPoint>>;
    using Callback = std::function<void(QdrPath&)>;

    QdrPath() = default;
    // The array is copied; its points are shared with the caller.
    void construct(const Nodes* nodes = nullptr);

    const QdrClass* get_qdrClass() const override;

    double speed = 0;
    double angle = 0;
    bool autoCenter = true;
    bool active = false;
    Callback onComplete;
    std::int32_t nodeIndex = 0;
    bool finished = false;
    QdrObject* object = nullptr;

    virtual QdrPath& reset();
    virtual QdrPath& setProperties(double speed = 100, std::int32_t mode = FORWARD, bool autoRotate = false);
    virtual QdrPath& start(const Nodes* nodes = nullptr, double speed = 100, std::int32_t mode = FORWARD,
                           bool autoRotate = false, bool nodesAsReference = false);
    virtual QdrPath& restart();
    virtual QdrPath& setNode(std::int32_t nodeIndex);
    virtual void update(double elapsed);
    virtual void calculateVelocity(QdrPoint& node, bool horizontalOnly, bool verticalOnly);
    virtual qdr::Ref<QdrPoint> advancePath(bool snap = true);
    virtual QdrPath& cancel();
    virtual void onEnd();
    // Returns to the point pool only the nodes this path made itself; points the caller handed in stay
    // the caller's.
    void destroy() override;
    virtual QdrPath& add(double x, double y);
    virtual QdrPath& addAt(double x, double y, std::int32_t index);
    virtual QdrPath& addPoint(const qdr::Ref<QdrPoint>& node, bool asReference = false);
    virtual QdrPath& addPointAt(const qdr::Ref<QdrPoint>& node, std::int32_t index, bool asReference = false);
    virtual qdr::Ref<QdrPoint> remove(const qdr::Ref<QdrPoint>& node);
    virtual qdr::Ref<QdrPoint> removeAt(std::int32_t index);
    virtual qdr::Ref<QdrPoint> head();
    virtual qdr::Ref<QdrPoint> tail();
    // Null after destroy.
    Nodes* get_nodes() { return _hasNodes ? &_nodes : nullptr; }
    // The array becomes the node list itself (the caller's points); null is ignored.
    virtual Nodes* set_nodes(const Nodes* nodes);

    std::int32_t get_mode() const noexcept { return _mode; }
    bool get_autoRotate() const noexcept { return _autoRotate; }

private:
    static QdrPoint& scratchPoint();
    void setReferencePosition();
    void insertNode(qdr::Ref<QdrPoint> node, std::int32_t index, bool owned);
    void disown(const QdrPoint* node) { _ownedNodes.erase(node); }

    Nodes _nodes;
    bool _hasNodes = true;
    std::int32_t _mode = FORWARD;
    std::int32_t _inc = 1;
    bool _autoRotate = false;
    std::optional<bool> _wasObjectImmovable;
    bool _firstUpdate = false;
    std::unordered_set<const QdrPoint*> _ownedNodes;
};
