#pragma once

#include <cstdint>

/// Comparators of the shape a group's sort takes: (order, first, second) -> negative to place first before
/// second. ASCENDING sorts by increasing values, any positive order by decreasing ones.
class QdrSort {
public:
    QdrSort() = delete;

    static constexpr std::int32_t ASCENDING = -1;
    static constexpr std::int32_t DESCENDING = 1;

    // order when first < second, -order when first > second, else 0 (also for NaN).
    static std::int32_t byValues(std::int32_t order, double first, double second) noexcept {
        if (first < second) {
            return order;
        }
        if (first > second) {
            return -order;
        }
        return 0;
    }

    // byValues of the objects' vertical positions; takes pointers or references to anything with a y.
    template <class T> static std::int32_t byY(std::int32_t order, const T& first, const T& second) {
        return byValues(order, yOf(first), yOf(second));
    }

private:
    template <class T> static double yOf(const T& o) {
        if constexpr (requires { o->get_y(); }) {
            return o->get_y();
        } else if constexpr (requires { o->y; }) {
            return o->y;
        } else if constexpr (requires { o.get_y(); }) {
            return o.get_y();
        } else {
            return o.y;
        }
    }
};
