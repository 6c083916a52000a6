/*
 * Runs a screen together with the sub-state opened over it. Opening and closing only record a
 * request; tryUpdate carries it out through resetSubState once the parent's own update has
 * returned. A sub-state is itself a state, so updating and drawing pass down a chain of them,
 * parent before child. persistentUpdate and persistentDraw decide whether a parent goes on running
 * or showing while something is open above it.
 */
#include "engine/QdrState.h"

#include "core/QdrClass.h"
#include "engine/QdrSubState.h"
#include "engine/system/QdrBGSprite.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/InputFrontEnd.h"
#include "engine/util/QdrDestroyUtil.h"

QdrState::QdrState() = default;
QdrState::~QdrState() = default;

void QdrState::construct(std::int32_t maxSize_) {
    persistentUpdate = false;
    persistentDraw = true;
    destroySubStates = true;
    subState = nullptr;
    _requestedSubState = nullptr;
    _requestSubStateReset = false;
    QdrTypedGroup<QdrBasic>::construct(maxSize_);
}

const QdrClass* QdrState::get_qdrClass() const {
    return QdrClass::of<QdrState>();
}

void QdrState::destroy() {
    // The link is cleared before the old sub-state is destroyed, so code reached from its destroy
    // finds none open here; the local reference keeps the object alive meanwhile.
    if (subState) {
        qdr::Ref<QdrSubState> old = subState;
        subState = nullptr;
        old->destroy();
    }
    QdrTypedGroup<QdrBasic>::destroy();
}

void QdrState::draw() {
    if (persistentDraw || !subState) {
        QdrTypedGroup<QdrBasic>::draw();
    }
    if (subState) {
        qdr::Ref<QdrSubState> open = subState;
        open->draw();
    }
}

// A second request before the next tryUpdate replaces the first, and a null one works as a close.
void QdrState::openSubState(const qdr::Ref<QdrSubState>& subState_) {
    _requestSubStateReset = true;
    _requestedSubState = subState_;
}

// _requestedSubState is left alone: it is normally null, so the swap leaves nothing open, but a
// sub-state requested earlier in the same step still gets opened.
void QdrState::closeSubState() {
    _requestSubStateReset = true;
}

void QdrState::resetSubState() {
    const auto keep = qdr::keepAlive(this);
    // Re-opening the open sub-state keeps it as it is: destroying it first would install a dead state.
    if (subState && subState == _requestedSubState) {
        _requestedSubState = nullptr;
        return;
    }
    if (subState) {
        qdr::Ref<QdrSubState> old = subState;
        if (old->closeCallback) {
            // Called through a copy, because the callback may clear or replace closeCallback on
            // the sub-state while it is running.
            std::function<void()> callback = old->closeCallback;
            callback();
        }
        if (destroySubStates) {
            old->destroy();
        }
    }
    subState = _requestedSubState;
    _requestedSubState = nullptr;
    if (subState) {
        if (!persistentUpdate && QdrEngineState::inputs()) {
            QdrEngineState::inputs()->onStateSwitch();
        }
        subState->_parentState = this;
        // The parent link is already set here, so create may call close. The flag makes create run
        // once per object: with destroySubStates off, a sub-state that is opened again keeps its
        // content.
        if (!subState->_created) {
            subState->_created = true;
            subState->create();
        }
    }
}

void QdrState::tryUpdate(double elapsed) {
    const auto keep = qdr::keepAlive(this);
    if (persistentUpdate || !subState) {
        update(elapsed);
    }
    // The step that carries out a request does not update the new sub-state; its first update
    // comes with the next call.
    if (_requestSubStateReset) {
        _requestSubStateReset = false;
        resetSubState();
    } else if (subState) {
        qdr::Ref<QdrSubState> open = subState;
        open->tryUpdate(elapsed);
    }
}

std::int32_t QdrState::get_bgColor() const {
    return QdrEngineState::cameras() ? QdrEngineState::cameras()->get_bgColor() : 0;
}

std::int32_t QdrState::set_bgColor(std::int32_t value) {
    return QdrEngineState::cameras() ? QdrEngineState::cameras()->set_bgColor(value) : value;
}

void QdrSubState::construct(std::int32_t bgColor) {
    _created = false;
    QdrState::construct();
    closeCallback = nullptr;
    if (QdrEngineState::renderTile) {
        _bgSprite = qdr::make<QdrBGSprite>();
    }
    set_bgColor(bgColor);
}

const QdrClass* QdrSubState::get_qdrClass() const {
    return QdrClass::of<QdrSubState>();
}

void QdrSubState::destroy() {
    QdrState::destroy();
    closeCallback = nullptr;
    _parentState = nullptr;
    // Destroyed rather than only dropped, so its unique graphic leaves the cache.
    _bgSprite = QdrDestroyUtil::destroy(_bgSprite);
}

void QdrSubState::draw() {
    if (_bgSprite) {
        _bgSprite->draw();
    }
    QdrState::draw();
}

std::int32_t QdrSubState::set_bgColor(std::int32_t value) {
    // The colour is kept in the background bitmap's single written pixel as well as in _bgColor,
    // which is stored even when there is no bitmap.
    qdr::Ref<platform::BitmapData> pixels = _bgSprite ? _bgSprite->get_pixels() : nullptr;
    if (QdrEngineState::renderTile && pixels) {
        pixels->setPixel32(0, 0, value);
    }
    _bgColor = value;
    return value;
}

void QdrSubState::close() {
    // A sub-state that has already been replaced does nothing here, so a late close cannot shut
    // its successor.
    if (_parentState && _parentState->subState.get() == this) {
        _parentState->closeSubState();
    }
}
