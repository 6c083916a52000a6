/*
 * Shows a text box near the mouse while the mouse is over an owner sprite. `construct` builds the
 * three layers, sizes them, hides the box and then listens to the owner. A mouse-over places the
 * box and shows it, which also raises it and moves it inside the stage; a mouse-out hides it. The
 * owner's listeners point back at this object, so both `destroy` and the destructor take them off.
 */
#include "engine/system/debug/TooltipOverlay.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/system/debug/DebuggerUtil.h"
#include "engine/util/QdrDestroyUtil.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/system/Lib.h"

#include <cmath>

using platform::Event;
using platform::MouseEvent;

namespace qdr {

// After `destroy` the owner is null and this does nothing.
TooltipOverlay::~TooltipOverlay() {
    removeOwnerListeners();
}

void TooltipOverlay::construct(Ref<platform::Sprite> Target, const std::string& Text, double Width,
                               double Height) {
    owner = std::move(Target);
    maxSize = platform::Point(Width, Height);
    _shadow = DebuggerUtil::filledBitmap(1, 2, 0xFF000000);
    _background = DebuggerUtil::filledBitmap(1, 1, BG_COLOR);
    _text = DebuggerUtil::createTextField(2, 1);
    _text->set_alpha(TEXT_ALPHA);
    _text->set_text(Text);
    _text->set_wordWrap(true);
    addChild(_shadow);
    addChild(_background);
    addChild(_text);
    // Needs `maxSize` and all three layers, so it follows their creation.
    updateSize();
    setVisible(false);
    if (owner) {
        owner->addEventListener(MouseEvent::MOUSE_OVER, this, &TooltipOverlay::handleMouseEvents);
        owner->addEventListener(MouseEvent::MOUSE_OUT, this, &TooltipOverlay::handleMouseEvents);
    }
}

const QdrClass* TooltipOverlay::get_qdrClass() const {
    return QdrClass::of<TooltipOverlay>();
}

void TooltipOverlay::removeOwnerListeners() {
    if (owner) {
        owner->removeEventListener(MouseEvent::MOUSE_OVER, this, &TooltipOverlay::handleMouseEvents);
        owner->removeEventListener(MouseEvent::MOUSE_OUT, this, &TooltipOverlay::handleMouseEvents);
    }
}

void TooltipOverlay::destroy() {
    _shadow = QdrDestroyUtil::removeChild(this, _shadow);
    _background = QdrDestroyUtil::removeChild(this, _background);
    _text = QdrDestroyUtil::removeChild(this, _text);
    maxSize.reset();
    // Must come before `owner` is cleared, as the owner is the object the listeners are taken
    // from. With `_text` and `maxSize` gone, a later `updateSize` returns at once.
    removeOwnerListeners();
    owner = nullptr;
}

void TooltipOverlay::resize(double Width, double Height) {
    // The sign is dropped: resize(-120, 0) stores (120, 0), which makes the box 128 wide and
    // leaves its height to the text.
    maxSize = platform::Point(qdr::toInt32(std::fabs(Width)), qdr::toInt32(std::fabs(Height)));
    updateSize();
}

void TooltipOverlay::reposition(double X, double Y) {
    set_x(X);
    set_y(Y);
    ensureOnScreen();
}

// Raising and clamping happen at each showing, so a box hidden while the stage changed size is put
// right when it next appears.
void TooltipOverlay::setVisible(bool Value) {
    set_visible(Value);
    if (Value) {
        putOnTop();
        ensureOnScreen();
    }
}

void TooltipOverlay::toggleVisible() {
    setVisible(!get_visible());
}

void TooltipOverlay::putOnTop() {
    if (platform::DisplayObjectContainer* parent = get_parent()) {
        parent->addChild(qdr::self<platform::DisplayObject>(this));
    }
}

void TooltipOverlay::updateSize() {
    if (!_text || !maxSize) {
        return;
    }
    // A stored size of 0 means fit the text on that axis. The 8 pixels are added either way: text
    // 50 wide gives 58.
    _width = qdr::toInt32(maxSize->x > 0 ? maxSize->x : _text->get_textWidth()) + 8;
    _height = qdr::toInt32(maxSize->y > 0 ? maxSize->y : _text->get_textHeight()) + 8;
    _background->set_scaleX(_width);
    _background->set_scaleY(_height);
    // The shadow picture is two pixels high and scaled only in width, so it forms a thin strip
    // right below the background.
    _shadow->set_scaleX(_width);
    _shadow->set_y(_height);
    _text->set_width(_width);
}

void TooltipOverlay::ensureOnScreen() {
    const platform::Stage& stage = platform::Lib::stage();
    if (get_x() < 0) {
        set_x(0);
    }
    if (get_y() < 0) {
        set_y(0);
    }
    const double w = get_width();
    const double h = get_height();
    // On a stage 800 wide, a box 100 wide at x 750 reaches 850, so dx is -50 and x becomes 700.
    // This comes after the checks against 0, so for a box larger than the stage the right and
    // bottom edges win.
    const double dx = get_x() + w >= stage.get_stageWidth() ? stage.get_stageWidth() - (get_x() + w) : 0;
    const double dy = get_y() + h >= stage.get_stageHeight() ? stage.get_stageHeight() - (get_y() + h) : 0;
    set_x(get_x() + dx);
    set_y(get_y() + dy);
}

void TooltipOverlay::handleMouseEvents(MouseEvent& e) {
    // The visibility test keeps the box where it first appeared when more mouse-over events
    // arrive.
    if (e.type == MouseEvent::MOUSE_OVER && !get_visible()) {
        set_x(e.stageX + MARGIN_X);
        set_y(e.stageY + MARGIN_Y);
        // The position is set first because showing the box clamps it to the stage.
        setVisible(true);
    } else if (e.type == MouseEvent::MOUSE_OUT) {
        setVisible(false);
    }
}

} // namespace qdr
