/*
 * Runs a draggable, resizable debug panel from mouse events. construct builds the child bitmaps
 * and leaves a frame listener waiting until the window has a stage; init then swaps it for mouse
 * listeners. onMouseMove keeps the hover flags, onMouseDown turns them into a dragging or resizing
 * state, and the moves that follow go through reposition or resize. Windows without a close button
 * also take an index at construction, under which their visibility is read from and written to the
 * shared save data.
 */
#include "engine/system/debug/Window.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/QdrG.h"
#include "engine/math/QdrMath.h"
#include "engine/system/debug/DebuggerUtil.h"
#include "engine/system/ui/QdrSystemButton.h"
#include "engine/util/QdrDestroyUtil.h"
#include "engine/util/QdrSave.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"

#include <nlohmann/json.hpp>

#include <cmath>

using platform::Event;
using platform::MouseEvent;

namespace {

constexpr const char* kSettingsKey = "windowSettings";

// The pointer leads into the save's own data, so writing through it changes what flushSave stores.
// Callers must test for null, which is the result when there is no save.
nlohmann::json* saveData() {
    return QdrG::save ? QdrG::save->get_data() : nullptr;
}

void flushSave() {
    if (QdrG::save) {
        QdrG::save->flush();
    }
}

} // namespace

namespace qdr {

QDR_STATE_SLOT QdrStaticSlot<std::int32_t> Window::windowAmountSlot{"Window::WINDOW_AMOUNT",
                                                                    [] { return 0; }};

Window::~Window() {
    removePointerListeners();
}

void Window::construct(const std::string& Title, Ref<platform::BitmapData> Icon, double Width, double Height,
                       bool Resizable, std::optional<platform::Rectangle> Bounds, bool Closable) {
    // The limits are set before any sizing, because updateSize returns early while minSize or
    // maxSize is empty.
    minSize = platform::Point(50, 30);
    _width = qdr::toInt32(std::fabs(Width));
    _height = qdr::toInt32(std::fabs(Height));
    updateBounds(Bounds);
    _drag = platform::Point(0, 0);
    _resizable = Resizable;
    _closable = Closable;

    // The strips are one pixel wide, so that updateSize can use the wanted width in pixels
    // directly as scaleX.
    _shadow = DebuggerUtil::filledBitmap(1, 2, 0xFF000000);
    _background = DebuggerUtil::filledBitmap(1, 1, BG_COLOR);
    _header = DebuggerUtil::filledBitmap(1, HEADER_HEIGHT, HEADER_COLOR);
    _background->set_y(_header->get_height());

    _title = DebuggerUtil::createTextField(2, -1);
    _title->set_alpha(HEADER_ALPHA);
    _title->set_text(Title);

    addChild(_shadow);
    addChild(_background);
    addChild(_header);
    addChild(_title);

    if (Icon) {
        _iconBitmap = qdr::make<platform::Bitmap>(Icon);
        _iconBitmap->set_x(5);
        _iconBitmap->set_y(2);
        _iconBitmap->set_alpha(HEADER_ALPHA);
        // The title starts two pixels after the icon: with an icon 16 wide, x is 5 + 16 + 2 = 23.
        _title->set_x(_iconBitmap->get_x() + _iconBitmap->get_width() + 2);
        addChild(_iconBitmap);
    }

    if (_resizable) {
        _handle = qdr::make<platform::Bitmap>(
            DebuggerUtil::createIcon("quadrillo.system.debug._Window.GraphicWindowHandle"));
        addChild(_handle);
    }

    if (_closable) {
        _closeButton = qdr::make<QdrSystemButton>(
            DebuggerUtil::createIcon("quadrillo.system.debug.GraphicCloseButton"), [this] { close(); });
        _closeButton->set_alpha(HEADER_ALPHA);
        addChild(_closeButton);
    } else {
        // The index must be taken before loadSaveData, which looks up the entry by _id. Only
        // windows that cannot be closed count, so their order of creation decides which saved
        // entry belongs to which window; a new one made earlier shifts those after it.
        _id = WINDOW_AMOUNT;
        loadSaveData();
        WINDOW_AMOUNT += 1;
    }

    // With both sizes 0 the window stays unsized until resize is called. One nonzero size is
    // enough to apply the minimum to the other: 200 by 0 becomes 200 by 30.
    if (_width != 0 || _height != 0) {
        updateSize();
    }
    bound();
    addEventListener(Event::ENTER_FRAME, this, &Window::init);
}

const QdrClass* Window::get_qdrClass() const {
    return QdrClass::of<Window>();
}

// Runs on each frame until a stage exists, then removes itself. Move and release are listened for
// on the stage, not on the window, so a drag goes on and ends properly when the pointer has left
// the window.
void Window::init(Event& /*e*/) {
    platform::Stage* stage = get_stage();
    if (!stage) {
        return;
    }
    removeEventListener(Event::ENTER_FRAME, this, &Window::init);
    _listeningStage = stage;
    stage->addEventListener(MouseEvent::MOUSE_MOVE, this, &Window::onMouseMove);
    stage->addEventListener(MouseEvent::MOUSE_UP, this, &Window::onMouseUp);
    addEventListener(MouseEvent::MOUSE_DOWN, this, &Window::onMouseDown);
}

// Uses the remembered stage instead of get_stage(), since the window may have been taken off the
// stage by now. Both destroy and the destructor come here; clearing the pointer makes the second
// call skip the stage.
void Window::removePointerListeners() {
    removeEventListener(Event::ENTER_FRAME, this, &Window::init);
    if (_listeningStage) {
        _listeningStage->removeEventListener(MouseEvent::MOUSE_MOVE, this, &Window::onMouseMove);
        _listeningStage->removeEventListener(MouseEvent::MOUSE_UP, this, &Window::onMouseUp);
        _listeningStage = nullptr;
    }
    removeEventListener(MouseEvent::MOUSE_DOWN, this, &Window::onMouseDown);
}

void Window::destroy() {
    // Emptying the limits and _drag also disarms the handlers: updateSize returns without limits,
    // and onMouseDown ignores presses without _drag.
    minSize.reset();
    maxSize.reset();
    _bounds.reset();
    _shadow = QdrDestroyUtil::removeChild(this, _shadow);
    _background = QdrDestroyUtil::removeChild(this, _background);
    _header = QdrDestroyUtil::removeChild(this, _header);
    _title = QdrDestroyUtil::removeChild(this, _title);
    _handle = QdrDestroyUtil::removeChild(this, _handle);
    _drag.reset();
    _closeButton = QdrDestroyUtil::destroy(_closeButton);
    _dragging = false;
    _resizing = false;
    removePointerListeners();
}

void Window::resize(double Width, double Height) {
    // A negative size counts by its magnitude, so -120 is taken as 120 before the limits apply.
    _width = qdr::toInt32(std::fabs(Width));
    _height = qdr::toInt32(std::fabs(Height));
    updateSize();
}

void Window::reposition(double X, double Y) {
    set_x(X);
    set_y(Y);
    bound();
}

// Only records the limits; position and size are adjusted by the next reposition or resize.
// Without bounds the maximum is so large that only the minimum still matters.
void Window::updateBounds(const std::optional<platform::Rectangle>& Bounds) {
    _bounds = Bounds;
    if (Bounds) {
        maxSize = platform::Point(Bounds->width, Bounds->height);
    } else {
        maxSize = platform::Point(QdrMath::MAX_VALUE_FLOAT, QdrMath::MAX_VALUE_FLOAT);
    }
}

void Window::setVisible(bool Value) {
    set_visible(Value);
    if (!_closable) {
        if (nlohmann::json* data = saveData()) {
            nlohmann::json& settings = (*data)[kSettingsKey];
            if (!settings.is_array()) {
                // Erased or replaced since the window was made: start again from the defaults.
                settings = nlohmann::json::array();
                for (std::size_t i = 0; i < kSettingsEntries; ++i) {
                    settings.push_back(true);
                }
            }
            const auto index = static_cast<std::size_t>(_id);
            // Fills the gap up to this window's index with hidden entries. With 10 entries and
            // index 12, entries 10, 11 and 12 are added before 12 is overwritten.
            while (settings.size() <= index) {
                settings.push_back(false);
            }
            settings[index] = get_visible();
            flushSave();
        }
    }
    if (toggleButton) {
        // The button shows the opposite state: it is toggled while the window is hidden.
        toggleButton->set_toggled(!get_visible());
    }
    if (get_visible()) {
        putOnTop();
    }
}

void Window::toggleVisible() {
    setVisible(!get_visible());
}

void Window::putOnTop() {
    if (platform::DisplayObjectContainer* parent = get_parent()) {
        // Adding the window again to the parent it already has is what raises it above its
        // siblings.
        parent->addChild(qdr::self<platform::DisplayObject>(this));
    }
}

// Takes at most two passes: if the settings are unusable, the first writes the defaults through
// initSaveData and the second reads them.
void Window::loadSaveData() {
    // Without a slot there is nothing to read: the window keeps its visibility and saves nothing.
    for (int attempt = 0; attempt < 2; ++attempt) {
        nlohmann::json* data = saveData();
        if (!data || !data->is_object()) {
            return;
        }
        auto it = data->find(kSettingsKey);
        if (it != data->end() && it->is_array()) {
            const auto index = static_cast<std::size_t>(_id);
            // An index past the end or an entry that is not a boolean means hidden. A fresh save
            // has 10 true entries, so the window with index 10 starts hidden.
            const bool shown = index < it->size() && (*it)[index].is_boolean() && (*it)[index].get<bool>();
            // Calls set_visible directly, because setVisible would write the value just read back
            // to the save.
            set_visible(shown);
            return;
        }
        // Missing, or not an array (a foreign or corrupt value): made anew.
        initSaveData();
    }
}

void Window::initSaveData() {
    nlohmann::json* data = saveData();
    if (!data) {
        return;
    }
    nlohmann::json settings = nlohmann::json::array();
    for (std::size_t i = 0; i < kSettingsEntries; ++i) {
        settings.push_back(true);
    }
    (*data)[kSettingsKey] = std::move(settings);
    flushSave();
}

void Window::onMouseMove(Event& /*e*/) {
    if (!_header) {
        return;
    }
    double mx = get_mouseX();
    double my = get_mouseY();
    if (mx < 0) {
        mx = 0;
    }
    if (my < 0) {
        my = 0;
    }
    platform::DisplayObjectContainer* parent = get_parent();
    // Under a hidden or absent parent the hover flags are dropped, so a press cannot start a drag
    // from a stale flag.
    if (!parent || !parent->get_visible()) {
        _overHeader = false;
        _overHandle = false;
        return;
    }
    if (_dragging) {
        _overHeader = true;
        // The grab point, in window coordinates, stays under the pointer: grabbed at (30, 5) with
        // the pointer at (200, 100) in the parent, the window goes to (170, 95), subject to its
        // bounds.
        reposition(parent->get_mouseX() - _drag->x, parent->get_mouseY() - _drag->y);
        return;
    }
    if (_resizing) {
        _overHandle = true;
        resize(mx - _drag->x, my - _drag->y);
        return;
    }
    if (mx >= 0 && mx <= _width && my >= 0 && my <= _height) {
        _overHeader = mx <= _header->get_width() && my <= _header->get_height();
        if (_resizable && _handle) {
            // The handle sits in the bottom right corner: for a handle of 10 by 10 in a window of
            // 200 by 100, the area starts at x 190 and y 90.
            _overHandle = mx >= _width - _handle->get_width() && my >= _height - _handle->get_height();
        }
    } else {
        _overHeader = false;
        _overHandle = false;
    }
}

void Window::onMouseDown(Event& /*e*/) {
    if (!_drag) {
        return;
    }
    // The header wins if both flags are set, so a press never starts dragging and resizing
    // together.
    if (_overHeader) {
        putOnTop();
        _dragging = true;
        _drag->setTo(get_mouseX(), get_mouseY());
    } else if (_overHandle) {
        putOnTop();
        _resizing = true;
        _drag->setTo(_width - get_mouseX(), _height - get_mouseY());
    }
}

void Window::onMouseUp(Event& /*e*/) {
    _dragging = false;
    _resizing = false;
}

// The window's size is taken off the far edges to keep all of it inside: with bounds from 0 to 640
// and a width of 200, x stays between 0 and 440.
void Window::bound() {
    if (_bounds) {
        set_x(QdrMath::bound(get_x(), _bounds->get_left(), _bounds->get_right() - _width));
        set_y(QdrMath::bound(get_y(), _bounds->get_top(), _bounds->get_bottom() - _height));
    }
}

void Window::updateSize() {
    if (!_header || !minSize || !maxSize) {
        return;
    }
    _width = qdr::toInt32(QdrMath::bound(_width, minSize->x, maxSize->x));
    _height = qdr::toInt32(QdrMath::bound(_height, minSize->y, maxSize->y));
    _header->set_scaleX(_width);
    _background->set_scaleX(_width);
    // The body fills what the header leaves: at a height of 100 and a header of 15 it is 85 high.
    // The shadow lies just below, at y 100.
    _background->set_scaleY(_height - _header->get_height());
    _shadow->set_scaleX(_width);
    _shadow->set_y(_height);
    _title->set_width(_width - 4);
    if (_resizable && _handle) {
        _handle->set_x(_width - _handle->get_width());
        _handle->set_y(_height - _handle->get_height());
    }
    if (_closeButton) {
        _closeButton->set_x(_width - _closeButton->get_width() - 3);
        _closeButton->set_y(3);
    }
}

void Window::close() {
    destroy();
}

} // namespace qdr
