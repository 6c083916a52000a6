#pragma once

namespace platform {

/// A plain mutable 2D point, a value: nothing shares one by identity ("no point" is an empty optional).
class Point {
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
