#pragma once

#include <cstdint>
#include <vector>

namespace platform {

class Matrix;

// A vector path in local coordinates: subpaths of lines and quadratic or cubic Béziers, each either open
// or closed. The input of PathRasterizer; it knows nothing of Graphics, which builds one per fill or stroke.
class VectorPath {
public:
    enum class Verb : std::uint8_t { MOVE, LINE, QUAD, CUBIC, CLOSE };
    struct Pt {
        double x = 0;
        double y = 0;
    };

    void moveTo(double x, double y);
    void lineTo(double x, double y); // from (0, 0) when the path is empty
    void quadTo(double cx, double cy, double x, double y);
    void cubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
    void close();

    // Closed subpaths of the usual shapes; the ellipse is given by its bounding box, curves are cubic arcs.
    void addRect(double x, double y, double w, double h);
    void addEllipse(double x, double y, double w, double h);
    void addCircle(double cx, double cy, double r) { addEllipse(cx - r, cy - r, 2 * r, 2 * r); }
    // Corner ellipse ellipseW x ellipseH (each at most the rectangle's size); a NaN ellipseH takes ellipseW.
    void addRoundRect(double x, double y, double w, double h, double ellipseW, double ellipseH);

    void clear();
    bool empty() const { return _verbs.empty(); }
    const std::vector<Verb>& verbs() const { return _verbs; }
    const std::vector<Pt>& points() const { return _points; } // MOVE, LINE: 1; QUAD: 2; CUBIC: 3; CLOSE: 0
    // The point the next segment starts from.
    Pt get_current() const { return _current; }

private:
    void ensureStarted();

    std::vector<Verb> _verbs;
    std::vector<Pt> _points;
    Pt _current;
    Pt _start;
    bool _open = false; // a subpath is in progress
};

} // namespace platform
