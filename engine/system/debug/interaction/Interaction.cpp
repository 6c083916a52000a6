/*
 * Stage events are stored here as pointer flags and key tables, which the tools read when update()
 * runs them in list order; postDraw() then gives them a drawing pass. construct() builds the
 * shared state, adds the tools and attaches the listeners, and removeListeners() takes the
 * listeners off again. At most one tool is active at a time, and setActiveTool() keeps its button
 * and the custom-cursor layer in step. The selection is shared: Pointer fills it, Mover shifts its
 * objects and Eraser empties it.
 */
#include "engine/system/debug/interaction/Interaction.h"

#include "core/QdrClass.h"
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrSprite.h"
#include "engine/QdrState.h"
#include "engine/group/QdrTypedGroupBase.h"
#include "engine/system/debug/DebuggerUtil.h"
#include "engine/system/debug/interaction/tools/Eraser.h"
#include "engine/system/debug/interaction/tools/Mover.h"
#include "engine/system/debug/interaction/tools/Pointer.h"
#include "engine/system/frontEnds/DebuggerFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/system/scaleModes/BaseScaleMode.h"
#include "engine/util/QdrDestroyUtil.h"
#include "engine/util/QdrListener.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/system/Lib.h"

#include <algorithm>

using platform::Event;
using platform::KeyboardEvent;
using platform::MouseEvent;

namespace qdr {

// The listeners were registered with a raw `this`, so they have to come off before the object
// goes, even if destroy() was not called.
Interaction::~Interaction() {
    removeListeners();
}

void Interaction::construct(Ref<platform::Sprite> container) {
    _quadrilloPointer = qdr::make<QdrPointer>();
    _debuggerInteraction = false;
    _keysUp.clear();
    _keysDown.clear();
    _hasKeys = true;
    // keyJustPressed() treats a key without an entry as released on turn 0. Starting at 2 makes
    // that 2 - 0 = 2, not 1, so a key that has not been released yet is not reported.
    _turn = 2;
    _tools.clear();
    pointerJustPressed = false;
    pointerJustReleased = false;
    pointerPressed = false;
    // Mover::init() reads this point straight away, so it has to exist before the tools are added
    // below.
    quadrilloPointer = qdr::make<QdrPoint>(0, 0);
    selectedItems = qdr::make<QdrTypedGroup<QdrObject>>();

    Window::construct("Tools", DebuggerUtil::createIcon("quadrillo.system.debug.GraphicInteractive"), 40, 25,
                      false, std::nullopt, false);
    reposition(2, 100);

    _container = std::move(container);
    // The cursor layer also has to come before addTool(): a tool's init() registers its cursor
    // image, and registerCustomCursor() drops the image when there is no layer.
    _customCursor = qdr::make<platform::Sprite>();
    if (_container) {
        _container->addChild(_customCursor);
    }

    // The order matters because update() runs the tools in it. With Shift held, Pointer starts a
    // selection on the press and Mover cancels it later in the same pass. If Mover ran first, it
    // would find nothing to cancel and the selection would go on during the drag.
    addTool(qdr::make<Pointer>());
    addTool(qdr::make<Mover>());
    addTool(qdr::make<Eraser>());

    if (QdrG::signals && QdrG::signals->postDraw) {
        QdrG::signals->postDraw->add(QdrListener<>::bind(this, &Interaction::postDraw));
    }
    if (QdrG::debugger && QdrG::debugger->visibilityChanged) {
        QdrG::debugger->visibilityChanged->add(
            QdrListener<>::bind(this, &Interaction::handleDebuggerVisibilityChanged));
    }
    _signalsAdded = true;

    _stage = &platform::Lib::stage();
    _stage->addEventListener(MouseEvent::MOUSE_MOVE, this, &Interaction::updateMouse);
    _stage->addEventListener(MouseEvent::MOUSE_DOWN, this, &Interaction::handleMouseClick);
    _stage->addEventListener(MouseEvent::MOUSE_UP, this, &Interaction::handleMouseClick);
    _stage->addEventListener(KeyboardEvent::KEY_DOWN, this, &Interaction::handleKeyEvent);
    _stage->addEventListener(KeyboardEvent::KEY_UP, this, &Interaction::handleKeyEvent);
    if (_container) {
        _container->addEventListener(MouseEvent::MOUSE_OVER, this, &Interaction::handleMouseInDebugger);
        _container->addEventListener(MouseEvent::MOUSE_OUT, this, &Interaction::handleMouseInDebugger);
    }
}

const QdrClass* Interaction::get_qdrClass() const {
    return QdrClass::of<Interaction>();
}

// May run twice, from destroy() and again from the destructor. _signalsAdded and _stage are reset
// once their listeners are off, so a second run skips those parts. The signals are tested again
// because the globals may have gone since construct().
void Interaction::removeListeners() {
    if (_signalsAdded) {
        if (QdrG::signals && QdrG::signals->postDraw) {
            QdrG::signals->postDraw->remove(QdrListener<>::bind(this, &Interaction::postDraw));
        }
        if (QdrG::debugger && QdrG::debugger->visibilityChanged) {
            QdrG::debugger->visibilityChanged->remove(
                QdrListener<>::bind(this, &Interaction::handleDebuggerVisibilityChanged));
        }
        _signalsAdded = false;
    }
    if (_stage) {
        _stage->removeEventListener(MouseEvent::MOUSE_MOVE, this, &Interaction::updateMouse);
        _stage->removeEventListener(MouseEvent::MOUSE_DOWN, this, &Interaction::handleMouseClick);
        _stage->removeEventListener(MouseEvent::MOUSE_UP, this, &Interaction::handleMouseClick);
        _stage->removeEventListener(KeyboardEvent::KEY_DOWN, this, &Interaction::handleKeyEvent);
        _stage->removeEventListener(KeyboardEvent::KEY_UP, this, &Interaction::handleKeyEvent);
        _stage = nullptr;
    }
    if (_container) {
        _container->removeEventListener(MouseEvent::MOUSE_OVER, this, &Interaction::handleMouseInDebugger);
        _container->removeEventListener(MouseEvent::MOUSE_OUT, this, &Interaction::handleMouseInDebugger);
    }
    // The window's own pointer listeners would otherwise outlive the tools' window.
    removePointerListeners();
}

void Interaction::destroy() {
    // Listeners go first, so that no event or signal arrives while the tools and the selection are
    // being taken apart.
    removeListeners();
    if (_customCursor) {
        if (platform::DisplayObjectContainer* parent = _customCursor->get_parent()) {
            parent->removeChild(_customCursor);
        }
        _customCursor = nullptr;
    }
    QdrDestroyUtil::destroyArray(_tools);
    activeTool = nullptr;
    selectedItems = QdrDestroyUtil::destroy(selectedItems);
    quadrilloPointer = QdrDestroyUtil::destroy(quadrilloPointer);
    _keysDown.clear();
    _keysUp.clear();
    _hasKeys = false;
}

void Interaction::toggleVisible() {
    Window::toggleVisible();
    // Hiding the window also deactivates the current tool. Showing it again does not bring that
    // tool back.
    if (!get_visible()) {
        setActiveTool(nullptr);
        restoreSystemCursor();
    }
}

void Interaction::update() {
    if (!isActive()) {
        return;
    }
    updateCustomCursors();
    for (std::size_t i = 0; i < _tools.size(); ++i) {
        // The local reference keeps the tool alive through its own update(), and indexing stays
        // valid if the list grows meanwhile.
        Ref<Tool> tool = _tools[i];
        if (tool) {
            tool->update();
        }
    }
    // The turn advances and the one-update flags are cleared only after the tools have run.
    // Clearing them earlier would hide each press and release from the tools.
    _turn += 1;
    pointerJustPressed = false;
    pointerJustReleased = false;
}

void Interaction::handleDebuggerVisibilityChanged() {
    if (QdrG::debugger && QdrG::debugger->visible) {
        saveSystemCursorInfo();
    } else {
        restoreSystemCursor();
    }
}

void Interaction::updateMouse(MouseEvent& e) {
    if (!_customCursor) {
        return;
    }
    double offsetX = 0;
    double offsetY = 0;
    // Shifts the layer by half the active cursor's size, divided by the game scale. An image 16
    // wide at scale 2 gives 16 / 2 * 0.5 = 4, so a stageX of 100 puts the layer at 104. Without a
    // scale mode or scale the divisor is 1.
    if (activeTool && activeTool->cursor) {
        const Ref<BaseScaleMode>& mode = QdrG::get_scaleMode();
        const double sx = mode && mode->scale ? mode->scale->get_x() : 1;
        const double sy = mode && mode->scale ? mode->scale->get_y() : 1;
        offsetX = activeTool->cursor->get_width() / sx * 0.5;
        offsetY = activeTool->cursor->get_height() / sy * 0.5;
    }
    _customCursor->set_x(e.stageX + offsetX);
    _customCursor->set_y(e.stageY + offsetY);
}

// Serves both press and release. An event on a system button leaves the flags untouched, so
// clicking a tool's button does not also start a selection or a drag in the scene.
void Interaction::handleMouseClick(Event& e) {
    // Bitmaps take no pointer events of their own: a press on a button's icon is a press on the button.
    for (auto* o = dynamic_cast<platform::DisplayObject*>(e.target); o; o = o->get_parent()) {
        if (dynamic_cast<QdrSystemButton*>(o)) {
            return;
        }
        if (!dynamic_cast<platform::Bitmap*>(o)) {
            break;
        }
    }
    pointerJustPressed = e.type == MouseEvent::MOUSE_DOWN;
    pointerJustReleased = e.type == MouseEvent::MOUSE_UP;
    if (pointerJustPressed) {
        // Unlike the two flags above, this one is not cleared by update(), which is how Mover can
        // follow a drag over many updates.
        pointerPressed = true;
    } else if (pointerJustReleased) {
        pointerPressed = false;
    }
}

void Interaction::handleMouseInDebugger(Event& e) {
    if (!isActive()) {
        return;
    }
    if (e.type == MouseEvent::MOUSE_OVER) {
        _debuggerInteraction = true;
    } else if (e.type == MouseEvent::MOUSE_OUT) {
        _debuggerInteraction = false;
    }
    // Ancestors of the container do not get these events once they have been handled here.
    e.stopPropagation();
}

void Interaction::handleKeyEvent(KeyboardEvent& e) {
    // Set by construct() and cleared by destroy(), so a late event cannot refill the emptied key
    // tables.
    if (!_hasKeys) {
        return;
    }
    if (e.type == KeyboardEvent::KEY_DOWN) {
        _keysDown[e.keyCode] = true;
    } else if (e.type == KeyboardEvent::KEY_UP) {
        // A release keeps the entry as false, which keyPressed() reads like a missing one, and
        // stamps the current turn for keyJustPressed().
        _keysDown[e.keyCode] = false;
        _keysUp[e.keyCode] = _turn;
    }
}

void Interaction::addTool(const Ref<Tool>& tool) {
    if (!tool) {
        return;
    }
    // init() has to run before the button is tested, since it is where a tool creates its button.
    tool->init(this);
    _tools.push_back(tool);
    if (!tool->button) {
        return;
    }
    // The count includes tools without a button, which leave a gap in the row. Pointer gets x = 20
    // * 1 - 10 = 10 and Mover x = 30, and the width stays at the minimum of 55. A fourth tool with
    // a button would sit at x = 70 and widen the window to 80.
    const auto count = static_cast<std::int32_t>(_tools.size());
    tool->button->set_x(20 * count - 10);
    tool->button->set_y(20);
    addChild(tool->button);
    resize(std::max(20 * count, 55), 35);
}

bool Interaction::isActive() const {
    return QdrG::debugger && QdrG::debugger->visible && get_visible();
}

void Interaction::postDraw() {
    if (!isActive()) {
        return;
    }
    for (std::size_t i = 0; i < _tools.size(); ++i) {
        Ref<Tool> tool = _tools[i];
        if (tool) {
            tool->draw();
        }
    }
    drawItemsSelection();
}

Ref<platform::Graphics> Interaction::getDebugGraphics() {
    // The shared drawing surface belongs to the blit renderer, which this build does not draw with.
    return nullptr;
}

// Outlines the selected objects that are on screen. World positions become view positions by
// subtracting the camera scroll: x = 500 with a scroll of 450 is drawn at 50. With the null
// surface from getDebugGraphics() it returns at once; an override that supplies one makes it draw.
void Interaction::drawItemsSelection() {
    Ref<platform::Graphics> gfx = getDebugGraphics();
    if (!gfx || !selectedItems || !QdrG::camera) {
        return;
    }
    for (std::size_t i = 0; i < selectedItems->get_memberCount(); ++i) {
        auto* member = dynamic_cast<QdrObject*>(selectedItems->memberAt(i));
        if (member && member->scrollFactor && member->isOnScreen()) {
            gfx->lineStyle(0.9, 0xFF0000);
            gfx->drawRect(member->get_x() - QdrG::camera->scroll->get_x(),
                          member->get_y() - QdrG::camera->scroll->get_y(), member->get_width(),
                          member->get_height());
        }
    }
}

Ref<Tool> Interaction::getTool(const QdrClass* toolClass) const {
    if (!toolClass) {
        return nullptr;
    }
    // The list order decides when several tools match, and an empty result is a normal answer that
    // callers have to handle.
    for (const Ref<Tool>& tool : _tools) {
        if (tool && toolClass->isInstance(tool.get())) {
            return tool;
        }
    }
    return nullptr;
}

// Wraps the image in a hidden sprite that carries the tool's name. A null image is ignored, so a
// tool without one has no sprite in the layer.
void Interaction::registerCustomCursor(const std::string& name, const Ref<platform::BitmapData>& icon) {
    if (!icon || !_customCursor) {
        return;
    }
    Ref<platform::Sprite> sprite = qdr::make<platform::Sprite>();
    sprite->set_visible(false);
    sprite->set_name(name);
    sprite->addChild(qdr::make<platform::Bitmap>(icon));
    _customCursor->addChild(sprite);
}

// Switches tools in a fixed order: the old tool is deactivated and its button released before the
// new one is stored and activated. A button toggled to true belongs to an inactive tool, as
// Tool::setButton() sets it at the start.
void Interaction::setActiveTool(Tool* tool) {
    if (activeTool) {
        activeTool->deactivate();
        if (activeTool->button) {
            activeTool->button->set_toggled(true);
        }
    }
    // Choosing the tool that is already active turns it off, so its button works as a switch.
    if (activeTool.get() == tool) {
        tool = nullptr;
    }
    activeTool = qdr::self<Tool>(tool);
    if (activeTool) {
        setToolsCursorVisibility(true);
        if (activeTool->button) {
            activeTool->button->set_toggled(false);
        }
        // activate() may call back into this method: Eraser does so with null, so activeTool can
        // be empty afterwards. The entry in _tools still holds the tool while its method runs.
        activeTool->activate();
        updateCustomCursors();
    } else {
        setSystemCursorVisibility(true);
    }
}

// Works through the custom layer alone: asking for the system cursor hides that layer, and the
// reverse shows it.
void Interaction::setSystemCursorVisibility(bool status) {
    if (_customCursor) {
        _customCursor->set_visible(!status);
    }
}

// Showing affects the layer only, while hiding also hides each sprite in it, so the next show
// starts with none of them visible.
void Interaction::setToolsCursorVisibility(bool status) {
    if (!_customCursor) {
        return;
    }
    _customCursor->set_visible(status);
    if (!status) {
        for (int i = 0; i < _customCursor->get_numChildren(); ++i) {
            _customCursor->getChildAt(i)->set_visible(false);
        }
    }
}

void Interaction::clearSelection() {
    if (selectedItems) {
        selectedItems->clear();
    }
}

bool Interaction::keyPressed(std::int32_t keyCode) const {
    auto it = _keysDown.find(keyCode);
    return it != _keysDown.end() && it->second;
}

// Answers from releases, not presses. A key released on turn 5 gives 5 - 5 = 0 in the update that
// closes that turn, 1 in the next update and 2 after that, so it is reported during exactly one
// turn.
bool Interaction::keyJustPressed(std::int32_t keyCode) const {
    auto it = _keysUp.find(keyCode);
    return _turn - (it != _keysUp.end() ? it->second : 0) == 1;
}

// A null area finds nothing. Results are appended, so the caller clears the list first if it wants
// only new ones.
void Interaction::findItemsWithinArea(std::vector<Ref<QdrBasic>>& items, QdrTypedGroupBase* members,
                                      const Ref<QdrRect>& area) {
    if (area) {
        findIn(items, members, *area, 0);
    }
}

void Interaction::findIn(std::vector<Ref<QdrBasic>>& items, QdrTypedGroupBase* group, const QdrRect& area,
                         int depth) {
    if (!group || depth > MAX_GROUP_DEPTH) {
        return;
    }
    // Counts down with an unsigned index: the test happens before the decrement, so an empty group
    // ends at once without wrapping. A hidden or non-existing group is skipped together with all
    // it holds.
    for (std::size_t i = group->get_memberCount(); i-- > 0;) {
        QdrBasic* member = group->memberAt(i);
        if (!member || !member->get_visible() || !member->get_exists()) {
            continue;
        }
        if (QdrTypedGroupBase* inner = QdrTypedGroupBase::resolveGroup(member)) {
            // Holds the nested group while its members are walked.
            const auto keep = qdr::keepAlive(inner);
            findIn(items, inner, area, depth + 1);
        } else if (auto* sprite = dynamic_cast<QdrSprite*>(member)) {
            Ref<QdrRect> box = sprite->getHitbox();
            // Strict tests leave out boxes that merely touch: a box from 10 to 30 misses an area
            // starting at 30, as 30 > 30 is false. An area of zero size still works as a point: at
            // 15 the same box passes, since 30 > 15 and 10 < 15. This is how a plain click
            // selects.
            if (box && box->x + box->width > area.x && box->x < area.x + area.width &&
                box->y + box->height > area.y && box->y < area.y + area.height) {
                items.push_back(qdr::self<QdrBasic>(sprite));
            }
        }
    }
}

} // namespace qdr
