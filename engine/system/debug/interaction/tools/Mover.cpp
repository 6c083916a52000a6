/*
 * Moves the selection by the pointer's travel between two updates. A press starts the drag, later
 * updates with the pointer down shift the objects, and the release ends it. It runs when it is the
 * active tool or while Shift is held.
 */
#include "engine/system/debug/interaction/tools/Mover.h"

#include "core/QdrClass.h"
#include "engine/QdrObject.h"
#include "engine/system/debug/DebuggerUtil.h"
#include "engine/system/debug/interaction/Interaction.h"
#include "engine/system/debug/interaction/tools/Pointer.h"

namespace {
constexpr const char* kMoverIcon = "quadrillo.system.debug.interaction.tools.GraphicMoverTool";
} // namespace

namespace qdr {

const QdrClass* Mover::get_qdrClass() const {
    return QdrClass::of<Mover>();
}

Tool& Mover::init(Interaction* brain) {
    Tool::init(brain);
    // Needs a non-null brain whose pointer already exists. The name and shortcut are set before
    // setButton(), which builds the tooltip "Mover (Shift)" from them.
    _lastCursorPosition =
        qdr::make<QdrPoint>(brain->quadrilloPointer->get_x(), brain->quadrilloPointer->get_y());
    _name = "Mover";
    _shortcut = "Shift";
    setButton(kMoverIcon);
    setCursor(DebuggerUtil::createIcon(kMoverIcon));
    return *this;
}

void Mover::update() {
    if (!_brain || (!isActive() && !_brain->keyPressed(Interaction::KEY_SHIFT))) {
        return;
    }
    // The first pass moves nothing, because the last position may be stale after idle updates.
    // With 10 stored and the pointer at 300, it only stores 300; at 305 the next pass moves the
    // objects by 5, not 295.
    if (_brain->pointerPressed && !_dragging) {
        startDragging();
    } else if (_brain->pointerPressed && _dragging) {
        doDragging();
    } else if (_brain->pointerJustReleased) {
        stopDragging();
    }
    _lastCursorPosition->set_x(_brain->quadrilloPointer->get_x());
    _lastCursorPosition->set_y(_brain->quadrilloPointer->get_y());
}

void Mover::stopDragging() {
    _dragging = false;
}

void Mover::startDragging() {
    if (_dragging) {
        return;
    }
    _dragging = true;
    if (_brain->activeTool.get() == this) {
        return;
    }
    // Mover was borrowed through Shift, so the same press may have started a selection rectangle
    // that has to be dropped.
    if (auto* pointer = dynamic_cast<Pointer*>(_brain->activeTool.get())) {
        pointer->cancelSelection();
    }
}

void Mover::doDragging() {
    const double dx = _brain->quadrilloPointer->get_x() - _lastCursorPosition->get_x();
    const double dy = _brain->quadrilloPointer->get_y() - _lastCursorPosition->get_y();
    QdrTypedGroup<QdrObject>::Members* members =
        _brain->selectedItems ? _brain->selectedItems->get_members() : nullptr;
    for (std::size_t i = 0; members && i < members->size(); ++i) {
        Ref<QdrObject> object = (*members)[i];
        if (object) {
            object->set_x(object->get_x() + dx);
            object->set_y(object->get_y() + dy);
        }
    }
}

} // namespace qdr
