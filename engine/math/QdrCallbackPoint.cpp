#include "engine/math/QdrCallbackPoint.h"

#include "core/QdrClass.h"

#include <utility>

void QdrCallbackPoint::construct(Callback setXCallback, Callback setYCallback, Callback setXYCallback) {
    QdrPoint::construct(0, 0);
    _setXCallback = std::move(setXCallback);
    _setYCallback = std::move(setYCallback);
    _setXYCallback = std::move(setXYCallback);
    if (_setXCallback) {
        if (!_setYCallback) {
            _setYCallback = _setXCallback;
        }
        if (!_setXYCallback) {
            _setXYCallback = _setXCallback;
        }
    }
}

const QdrClass* QdrCallbackPoint::get_qdrClass() const {
    return QdrClass::of<QdrCallbackPoint>();
}

void QdrCallbackPoint::call(const Callback& callback) {
    if (!callback) {
        return;
    }
    // The callback may destroy this point (dropping the callbacks) or drop the owner's last reference:
    // run a copy, and keep the point alive until it returns.
    Callback running = callback;
    const auto keep = qdr::keepAlive(this);
    running(*this);
}

double QdrCallbackPoint::set_x(double value) {
    x = value;
    call(_setXCallback);
    return value;
}

double QdrCallbackPoint::set_y(double value) {
    y = value;
    call(_setYCallback);
    return value;
}

QdrCallbackPoint& QdrCallbackPoint::set(double x_, double y_) {
    const auto keep = qdr::keepAlive(this);
    QdrPoint::set(x_, y_);
    call(_setXYCallback);
    // The reference may outlive the point only when a callback dropped its last owner: callers that let a
    // callback do that must not chain on the result.
    return *this; // NOLINT(clang-analyzer-cplusplus.NewDelete)
}

void QdrCallbackPoint::destroy() {
    QdrPoint::destroy();
    _setXCallback = nullptr;
    _setYCallback = nullptr;
    _setXYCallback = nullptr;
}
