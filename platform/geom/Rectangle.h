#pragma once

namespace platform {

/// A plain mutable axis-aligned rectangle (x, y is the top-left corner), a value like Point.
class Rectangle {
public:
    Rectangle() = default;
    Rectangle(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}

    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double get_left() const { return x; }
    double get_top() const { return y; }
    double get_right() const { return x + width; }
    double get_bottom() const { return y + height; }

    Rectangle& setTo(double x_, double y_, double w, double h) {
        x = x_;
        y = y_;
        width = w;
        height = h;
        return *this;
    }
    // True when width or height is not positive.
    bool isEmpty() const { return !(width > 0 && height > 0); }
    bool contains(double px, double py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
    // The overlap of two rectangles; an empty rectangle (all zero) when they do not overlap.
    Rectangle intersection(const Rectangle& o) const;
    bool intersects(const Rectangle& o) const { return !intersection(o).isEmpty(); }
    bool equals(const Rectangle& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

} // namespace platform
