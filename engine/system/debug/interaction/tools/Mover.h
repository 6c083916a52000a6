#pragma once

#include "core/Ref.h"
#include "engine/math/QdrPoint.h"
#include "engine/system/debug/interaction/tools/Tool.h"

class QdrClass;

namespace qdr {

/// Drags the selected objects along with the pointer; Shift lends it to whatever tool is active.
class Mover : public Tool {
public:
    Mover() = default;
    void construct() {
        _dragging = false;
        Tool::construct();
    }
    const QdrClass* get_qdrClass() const override;

    Tool& init(Interaction* brain) override;
    void update() override;
    virtual void stopDragging();
    virtual void startDragging();
    virtual void doDragging();

    bool get_dragging() const noexcept { return _dragging; }

private:
    bool _dragging = false;
    Ref<QdrPoint> _lastCursorPosition;
};

} // namespace qdr
