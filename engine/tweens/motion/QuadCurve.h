#pragma once

namespace qdr {

/// Arc length of a quadratic Bezier curve (start, control, end). The closed form is used where it has a
/// finite value; where it has none (control point midway between the ends, on the start point, or on the
/// line outside the segment) the length is integrated numerically, split where the speed is smallest.
class QuadCurve {
public:
    QuadCurve() = delete;

    static double length(double x0, double y0, double x1, double y1, double x2, double y2);
};

} // namespace qdr
