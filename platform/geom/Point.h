#pragma once

#include "core/QdrRefCounted.h"

namespace platform {

// A plain mutable 2D point. Shared through Ref where a caller may pass "no point".
class Point : public QdrRefCounted {
public:
    Point() = default;
    Point(double x_, double y_) : x(x_), y(y_) {}

    double x = 0;
    double y = 0;

    Point& setTo(double x_, double y_) {
        x = x_;
        y = y_;
        return *this;
    }
    double get_length() const;
};

} // namespace platform
