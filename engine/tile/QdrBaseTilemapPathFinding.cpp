// Path finding over a tile map: a breadth-first distance field, the walk back from the end, and the two
// simplifiers.
#include "engine/tile/QdrBaseTilemap.h"

#include "engine/math/QdrPoint.h"

#include <cstddef>

namespace {

// The given point is returned to its pool when weak, once its coordinates were read.
void putWeakOnce(QdrPoint& a, QdrPoint* b = nullptr) {
    a.putWeak();
    // Start and end may be the same object, which must be given back only once.
    if (b && b != &a) {
        b->putWeak();
    }
}

} // namespace

// --- Path finding ---

std::optional<QdrBaseTilemap::Path> QdrBaseTilemap::findPath(QdrPoint& start, QdrPoint& end, bool simplify,
                                                             bool raySimplify, std::int32_t diagonalPolicy) {
    // The coordinates are copied out first, since a weak point may be handed to another user as
    // soon as it is back in the pool.
    const double sx = start.get_x();
    const double sy = start.get_y();
    const double ex = end.get_x();
    const double ey = end.get_y();
    putWeakOnce(start, &end);

    // Points off the map have no cell.
    const std::int64_t cells = static_cast<std::int64_t>(widthInTiles) * heightInTiles;
    // The left and top edges belong to the map, the right and bottom ones do not. A NaN coordinate
    // fails the comparisons and so counts as off the map.
    auto onMap = [&](double px, double py) {
        return px >= get_x() && px < get_x() + get_width() && py >= get_y() && py < get_y() + get_height();
    };
    if (!onMap(sx, sy) || !onMap(ex, ey)) {
        return std::nullopt;
    }
    qdr::Ref<QdrPoint> probe = QdrPoint::get(sx, sy);
    const std::int32_t startIndex = getTileIndexByCoords(*probe);
    probe->set(ex, ey);
    const std::int32_t endIndex = getTileIndexByCoords(*probe);
    probe->put();
    if (startIndex < 0 || endIndex < 0 || startIndex >= cells || endIndex >= cells) {
        return std::nullopt;
    }
    // Neither end may lie in a colliding tile, so a target inside a wall gives no path rather than
    // one to the nearest free cell.
    if (valueCollides(dataAt(startIndex)) || valueCollides(dataAt(endIndex))) {
        return std::nullopt;
    }
    std::optional<std::vector<std::int32_t>> distances =
        computePathDistance(startIndex, endIndex, diagonalPolicy);
    if (!distances) {
        return std::nullopt;
    }
    Path points;
    // The walk goes backwards through the distances, so points runs from the end to the start:
    // front is the end and back is the start.
    walkPath(*distances, endIndex, points);
    if (points.empty()) {
        return std::nullopt;
    }
    // The two outer points take the exact coordinates asked for in place of those of their cells.
    // If both lie in one cell there is a single point, and the end's coordinates, set last,
    // remain.
    points.back()->set(sx, sy);
    points.front()->set(ex, ey);
    if (simplify) {
        simplifyPath(points);
    }
    if (raySimplify) {
        raySimplifyPath(points);
    }
    Path result;
    // Turns the order round to run from start to end and leaves out the entries that the
    // simplifiers set to null.
    for (std::size_t i = points.size(); i-- > 0;) {
        if (points[i]) {
            result.push_back(points[i]);
        }
    }
    return result;
}

// Spreads out from the start in layers and gives the number of steps to each cell: -2 marks a
// colliding cell, -1 one not reached, 0 the start. A diagonal step counts 1, the same as a
// straight one.
std::optional<std::vector<std::int32_t>> QdrBaseTilemap::computePathDistance(std::int32_t startIndex,
                                                                             std::int32_t endIndex,
                                                                             std::int32_t diagonalPolicy,
                                                                             bool stopOnEnd) {
    const std::int32_t w = widthInTiles;
    const std::int32_t h = heightInTiles;
    if (w <= 0 || h <= 0) {
        return std::nullopt;
    }
    const std::int64_t cells = static_cast<std::int64_t>(w) * h;
    // Sizes come from outside (an array loader checks nothing): a grid far beyond any real map is refused
    // rather than allocated.
    constexpr std::int64_t kMaxCells = std::int64_t{1} << 26;
    if (startIndex < 0 || startIndex >= cells || cells > kMaxCells) {
        return std::nullopt;
    }
    std::vector<std::int32_t> distances(static_cast<std::size_t>(cells));
    for (std::int64_t i = 0; i < cells; ++i) {
        distances[static_cast<std::size_t>(i)] = valueCollides(dataAt(i)) ? -2 : -1;
    }
    auto at = [&](std::int32_t i) -> std::int32_t& { return distances[static_cast<std::size_t>(i)]; };
    at(startIndex) = 0;
    // The distance given to the cells found from the current layer, and so one more than that
    // layer's own.
    std::int32_t d = 1;
    std::vector<std::int32_t> frontier{startIndex};
    std::vector<std::int32_t> next;
    bool found = false;
    while (!frontier.empty()) {
        next.clear();
        bool stop = false;
        for (std::int32_t c : frontier) {
            // Stopping here loses nothing the walk back needs: the end's whole layer was numbered
            // while the layer before it was handled, so all smaller distances are in place.
            // Without stopOnEnd the search goes on and numbers the entire area that can be
            // reached.
            if (c == endIndex) {
                found = true;
                if (stopOnEnd) {
                    next.clear();
                    stop = true;
                    break;
                }
            }
            const std::int32_t column = c % w;
            const bool up = c >= w;
            const bool down = c / w < h - 1;
            const bool left = column > 0;
            const bool right = column < w - 1;
            // A cell is numbered when first seen, which keeps it from entering a layer twice and
            // makes its number the smallest one possible. Colliding cells hold -2 and so are never
            // entered.
            auto visit = [&](std::int32_t n) {
                if (at(n) == -1) {
                    at(n) = d;
                    next.push_back(n);
                }
            };
            if (up) {
                visit(c - w);
            }
            if (right) {
                visit(c + 1);
            }
            if (down) {
                visit(c + w);
            }
            if (left) {
                visit(c - 1);
            }
            // Policy 0 allows straight steps only. Policy 2 allows a diagonal only when both cells
            // beside it are free, so a step up and right needs up and right open; other values let
            // the path cut corners.
            if (diagonalPolicy != 0) {
                const bool corners = diagonalPolicy == 2;
                auto open = [&](bool present, std::int32_t n) { return present && at(n) != -2; };
                if (up && right && (!corners || (open(up, c - w) && open(right, c + 1)))) {
                    visit(c - w + 1);
                }
                if (down && right && (!corners || (open(down, c + w) && open(right, c + 1)))) {
                    visit(c + w + 1);
                }
                if (down && left && (!corners || (open(down, c + w) && open(left, c - 1)))) {
                    visit(c + w - 1);
                }
                if (up && left && (!corners || (open(up, c - w) && open(left, c - 1)))) {
                    visit(c - w - 1);
                }
            }
        }
        if (stop) {
            break;
        }
        frontier.swap(next);
        ++d;
    }
    // Also covers an end index that is not on the map, since no cell ever equals it.
    if (!found) {
        return std::nullopt;
    }
    return distances;
}

// Starts at the end cell and keeps moving to a neighbour with a smaller distance until it stands
// on 0, the start. Points are added in that order, end first.
void QdrBaseTilemap::walkPath(const std::vector<std::int32_t>& data, std::int32_t start, Path& points) {
    const std::int32_t w = widthInTiles;
    const std::int32_t h = heightInTiles;
    auto distance = [&](std::int64_t i) -> std::int32_t {
        return i >= 0 && static_cast<std::uint64_t>(i) < data.size() ? data[static_cast<std::size_t>(i)] : 0;
    };
    std::int64_t cell = start;
    // Each step moves to a strictly smaller distance, so the walk ends after at most distance + 1 points.
    for (;;) {
        points.push_back(getTileCoordsByIndex(static_cast<std::int32_t>(cell)));
        const std::int32_t current = distance(cell);
        if (current <= 0 || w <= 0) {
            return;
        }
        const std::int64_t column = cell % w;
        const bool up = cell >= w;
        const bool down = cell / w < h - 1;
        const bool left = column > 0;
        const bool right = column < w - 1;
        // The straight neighbours come before the diagonal ones, and the first that fits is taken.
        // In a field made without diagonals a straight neighbour one step smaller always exists,
        // so no diagonal gets into such a path.
        const std::int64_t candidates[8] = {cell - w,     cell + 1,     cell + w,     cell - 1,
                                            cell - w + 1, cell + w + 1, cell + w - 1, cell - w - 1};
        const bool present[8] = {up, right, down, left, up && right, down && right, down && left, up && left};
        std::int64_t chosen = -1;
        for (int k = 0; k < 8; ++k) {
            const std::int64_t n = candidates[k];
            // The test for 0 or more is needed because the marks -1 and -2 are smaller than any
            // distance and would otherwise be chosen.
            if (present[k] && n >= 0 && distance(n) >= 0 && distance(n) < current) {
                chosen = n;
                break;
            }
        }
        if (chosen < 0) {
            return;
        }
        cell = chosen;
    }
}

// Removes points in the middle of a straight run. They are set to null and not erased, so
// positions stay valid during the loop; the first and last points are never removed.
void QdrBaseTilemap::simplifyPath(Path& points) {
    if (points.size() < 3) {
        return;
    }
    qdr::Ref<QdrPoint> kept = points[0];
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        qdr::Ref<QdrPoint> node = points[i];
        qdr::Ref<QdrPoint> next = points[i + 1];
        if (!node || !next || !kept) {
            continue;
        }
        // From (8,8) over (24,24) to (40,40) both slopes are 1 and the middle point goes. On a
        // horizontal run the division by 0 gives infinities of opposite sign, which never compare
        // equal, so the test for the same y has to catch that case.
        const double previousSlope = (node->get_x() - kept->get_x()) / (node->get_y() - kept->get_y());
        const double nextSlope = (node->get_x() - next->get_x()) / (node->get_y() - next->get_y());
        if (kept->get_x() == next->get_x() || kept->get_y() == next->get_y() || previousSlope == nextSlope) {
            // kept stays where it is, so the next slope is measured from the last point that
            // remains.
            points[i] = nullptr;
        } else {
            kept = node;
        }
    }
}

// Drops points that can be skipped in a straight line, taking a true result from ray as a clear
// line. With A, B, C, D, where A sees B and C but not D, B is dropped at C; at D the source moves
// to C, leaving A, C, D.
void QdrBaseTilemap::raySimplifyPath(Path& points) {
    if (points.empty()) {
        return;
    }
    qdr::Ref<QdrPoint> source = points[0];
    std::optional<std::size_t> remembered;
    for (std::size_t i = 1; i < points.size(); ++i) {
        qdr::Ref<QdrPoint> node = points[i];
        if (!node) {
            continue;
        }
        if (ray(*source, *node, _point.get())) {
            // The point before this one is no longer needed, as the source reaches past it. On the
            // first round there is none to drop.
            if (remembered) {
                points[*remembered] = nullptr;
            }
        } else if (remembered && points[*remembered]) {
            source = points[*remembered];
        }
        remembered = i;
    }
}
