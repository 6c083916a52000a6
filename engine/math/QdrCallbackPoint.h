#pragma once

#include "engine/math/QdrPoint.h"

#include <functional>

/// A point that tells its owner about every coordinate write: the x callback after each write of x, the y
/// callback after each write of y, the xy callback after each `set`. It never enters a pool; its owner
/// releases it with `destroy`, which drops the callbacks.
class QdrCallbackPoint : public QdrPoint {
public:
    using Callback = std::function<void(QdrPoint&)>;

    QdrCallbackPoint() = default;
    // With only an x callback given, it serves for y and xy as well. The base construction runs first, while
    // no callback is set, so nothing is called during it.
    void construct(Callback setXCallback, Callback setYCallback = nullptr, Callback setXYCallback = nullptr);

    const QdrClass* get_qdrClass() const override;

    double set_x(double value) override;
    double set_y(double value) override;
    QdrCallbackPoint& set(double x = 0, double y = 0) override;
    // A callback point never enters a pool.
    void put() override {}
    void destroy() override;

private:
    void call(const Callback& callback);

    Callback _setXCallback;
    Callback _setYCallback;
    Callback _setXYCallback;
};
