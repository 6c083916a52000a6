/*
 * Turns a press, drag and release into a selection. update() starts the rectangle on the press,
 * stretches it while the pointer is down, and on release searches the state for sprites and hands
 * them to the shared selection. Mover can break this off through cancelSelection(), and the
 * release then leaves the selection as it was.
 */
#include "engine/system/debug/interaction/tools/Pointer.h"

#include "core/QdrClass.h"
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrObject.h"
#include "engine/QdrState.h"
#include "engine/system/debug/DebuggerUtil.h"
#include "engine/system/debug/interaction/Interaction.h"
#include "engine/util/QdrArrayUtil.h"

namespace {
constexpr const char* kCursorCross = "quadrillo.system.debug.interaction.tools.GraphicCursorCross";
} // namespace

namespace qdr {

void Pointer::construct() {
    _selectionStartPoint = qdr::make<QdrPoint>(0, 0);
    _selectionEndPoint = qdr::make<QdrPoint>(0, 0);
    _selectionHappening = false;
    _selectionCancelled = false;
    _selectionArea = qdr::make<QdrRect>(0, 0, 0, 0);
    _itemsInSelectionArea.clear();
    Tool::construct();
}

const QdrClass* Pointer::get_qdrClass() const {
    return QdrClass::of<Pointer>();
}

Tool& Pointer::init(Interaction* brain) {
    Tool::init(brain);
    _name = "Pointer";
    setButton(kCursorCross);
    setCursor(DebuggerUtil::createIcon(kCursorCross));
    return *this;
}

void Pointer::update() {
    if (!isActive()) {
        return;
    }
    // These steps are not exclusive: the update that sees the press also sets the end point and
    // computes the first area, of zero size.
    if (_brain->pointerJustPressed && !_selectionHappening) {
        startSelection();
    }
    if (_selectionHappening) {
        _selectionEndPoint->set(_brain->quadrilloPointer->get_x(), _brain->quadrilloPointer->get_y());
        calculateSelectionArea();
    }
    if (!_brain->pointerJustReleased) {
        return;
    }
    if (_selectionHappening) {
        stopSelection();
    }
    if (!_itemsInSelectionArea.empty()) {
        // A copy: the selection may change while the items are handed over.
        handleItemAddition(std::vector<Ref<QdrBasic>>(_itemsInSelectionArea));
        return;
    }
    // A release that found nothing clears the selection, as a click on empty space should. Control
    // keeps it, and so does a cancelled rectangle, since that release ended a Mover drag.
    if (!_brain->keyPressed(Interaction::KEY_CONTROL) && !_selectionCancelled) {
        _brain->clearSelection();
    }
}

void Pointer::draw() {
    Ref<platform::Graphics> gfx = _brain ? _brain->getDebugGraphics() : nullptr;
    if (!gfx) {
        return;
    }
    if (_selectionHappening && QdrG::camera) {
        gfx->lineStyle(0.9, 0xBB0000);
        gfx->drawRect(_selectionArea->x - QdrG::camera->scroll->get_x(),
                      _selectionArea->y - QdrG::camera->scroll->get_y(), _selectionArea->width,
                      _selectionArea->height);
    }
}

// Turns the two corners into a rectangle with sizes of zero or more, as the overlap test needs.
// Dragging left from x = 100 to 60 gives a width of -40, which becomes 40, and x becomes 100 - 40
// = 60.
void Pointer::calculateSelectionArea() {
    _selectionArea->x = _selectionStartPoint->get_x();
    _selectionArea->y = _selectionStartPoint->get_y();
    _selectionArea->width = _selectionEndPoint->get_x() - _selectionArea->x;
    _selectionArea->height = _selectionEndPoint->get_y() - _selectionArea->y;
    if (_selectionArea->width < 0) {
        _selectionArea->width = -_selectionArea->width;
        _selectionArea->x = _selectionArea->x - _selectionArea->width;
    }
    if (_selectionArea->height < 0) {
        _selectionArea->height = -_selectionArea->height;
        _selectionArea->y = _selectionArea->y - _selectionArea->height;
    }
}

void Pointer::startSelection() {
    _selectionHappening = true;
    _selectionCancelled = false;
    _selectionStartPoint->set(_brain->quadrilloPointer->get_x(), _brain->quadrilloPointer->get_y());
    // The search in stopSelection() appends, so finds from the previous rectangle have to go
    // first.
    QdrArrayUtil::clearArray(&_itemsInSelectionArea);
}

// Takes the pointer's final position before searching, and zeroes the area only after the search
// has used it. Without a running selection it does nothing.
void Pointer::stopSelection(bool findItems) {
    if (!_selectionHappening) {
        return;
    }
    _selectionEndPoint->set(_brain->quadrilloPointer->get_x(), _brain->quadrilloPointer->get_y());
    calculateSelectionArea();
    if (findItems) {
        _brain->findItemsWithinArea(_itemsInSelectionArea, QdrG::get_state(), _selectionArea);
    }
    _selectionHappening = false;
    _selectionArea->x = 0;
    _selectionArea->y = 0;
    _selectionArea->width = 0;
    _selectionArea->height = 0;
}

void Pointer::cancelSelection() {
    if (_selectionHappening) {
        // The flag outlives the rectangle until the next startSelection(), so that update() still
        // sees it on release.
        _selectionCancelled = true;
        stopSelection(false);
    }
}

void Pointer::handleItemAddition(const std::vector<Ref<QdrBasic>>& items) {
    const bool adding = _brain->keyPressed(Interaction::KEY_CONTROL);
    const Ref<QdrTypedGroup<QdrObject>>& selection = _brain->selectedItems;
    if (items.empty() || !selection) {
        return;
    }
    // Without Control the new finds replace the old selection. With it, each find is toggled: if A
    // and B are selected and the rectangle covers B and C, the result is A and C.
    if (!adding) {
        _brain->clearSelection();
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The search returns basic members, while the selection holds only objects, so anything
        // else is skipped.
        auto* object = dynamic_cast<QdrObject*>(items[i].get());
        if (!object) {
            continue;
        }
        Ref<QdrObject> item = qdr::self<QdrObject>(object);
        QdrTypedGroup<QdrObject>::Members* members = selection->get_members();
        const bool present = members && std::find(members->begin(), members->end(), item) != members->end();
        if (adding && present) {
            selection->remove(item, false);
        } else {
            selection->add(item);
        }
    }
}

} // namespace qdr
