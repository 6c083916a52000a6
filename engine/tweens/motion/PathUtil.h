#pragma once

#include "engine/math/QdrPoint.h"
#include "engine/util/QdrError.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace qdr {

/// What the two path tweens share: their pooled point lists and the progress within one piece.
class PathUtil {
public:
    PathUtil() = delete;

    // The progress of s from `from` to `to`; a piece without length contributes none.
    static double fraction(double s, double from, double to) {
        const double span = to - from;
        return span == 0 ? 0 : (s - from) / span;
    }
    // The point at index modulo the count (null for a negative remainder); raises on an empty list.
    static Ref<QdrPoint> pointAt(const std::vector<Ref<QdrPoint>>& points, std::int32_t index) {
        if (points.empty()) {
            throw QdrError("No points have been added to the path yet.");
        }
        const auto n = static_cast<std::int64_t>(points.size());
        const std::int64_t r = static_cast<std::int64_t>(index) % n;
        return r < 0 ? nullptr : points[static_cast<std::size_t>(r)];
    }
    // Hands the list's points and the scratch fields back to the pool, then empties them, so a second
    // destroy cannot give a point to two owners.
    static void putBack(std::vector<Ref<QdrPoint>>& points, std::initializer_list<Ref<QdrPoint>*> fields) {
        for (const Ref<QdrPoint>& p : points) {
            if (p) {
                p->put();
            }
        }
        points.clear();
        for (Ref<QdrPoint>* field : fields) {
            if (*field) {
                (*field)->put();
            }
            *field = nullptr;
        }
    }
};

} // namespace qdr
