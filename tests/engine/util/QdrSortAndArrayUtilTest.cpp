/*
 * Checks the sort comparators and the small vector helpers on plain values and on counted objects.
 * The comparators return a sign that std::sort can use through a less-than-zero test, and the
 * array helpers change the list they are given or answer questions about it. Invalid indices,
 * empty lists and null pointers are tried as well, since the helpers accept them.
 */
#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/util/QdrArrayUtil.h"
#include "engine/util/QdrSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The order is also the result when the first value is smaller: 1 against 2 gives -1 ascending and
// 1 descending. A larger first value flips the sign.
TEST(QdrSort, ByValues) {
    EXPECT_EQ(QdrSort::byValues(QdrSort::ASCENDING, 1, 2), -1);
    EXPECT_EQ(QdrSort::byValues(QdrSort::ASCENDING, 2, 1), 1);
    EXPECT_EQ(QdrSort::byValues(QdrSort::ASCENDING, 3, 3), 0);
    EXPECT_EQ(QdrSort::byValues(QdrSort::DESCENDING, 1, 2), 1);
    // NaN is neither less nor greater than 2, so the result is 0, as for equal values.
    EXPECT_EQ(QdrSort::byValues(QdrSort::ASCENDING, NAN, 2), 0);
    EXPECT_EQ(QdrSort::DESCENDING, 1);
}

// Counted, so it can be held by Ref, with a y value for the comparator to sort by.
struct Thing : QdrRefCounted {
    double y = 0;
    double get_y() const { return y; }
};

TEST(QdrSort, ByYOrdersAGroup) {
    std::vector<qdr::Ref<Thing>> things;
    for (double y : {3.0, 1.0, 2.0}) {
        things.push_back(qdr::make<Thing>());
        things.back()->y = y;
    }
    for (int order : {QdrSort::ASCENDING, QdrSort::DESCENDING}) {
        // Equal values give 0 and so false here, as std::sort requires of its comparison.
        std::sort(things.begin(), things.end(), [order](const qdr::Ref<Thing>& a, const qdr::Ref<Thing>& b) {
            return QdrSort::byY(order, a, b) < 0;
        });
        std::vector<double> ys;
        ys.reserve(things.size());
        for (const auto& t : things) {
            ys.push_back(t->y);
        }
        EXPECT_EQ(ys, order < 0 ? (std::vector<double>{1, 2, 3}) : (std::vector<double>{3, 2, 1}));
    }
}

TEST(QdrArrayUtil, SetLength) {
    struct Case {
        int n;
        std::size_t want;
    };
    // The length can only shrink: 7 and -1 leave the five elements alone, 2 keeps the first two,
    // and 0 empties the list.
    for (Case k : {Case{7, 5}, Case{-1, 5}, Case{2, 2}, Case{0, 0}, Case{5, 5}}) {
        std::vector<int> list{1, 2, 3, 4, 5};
        QdrArrayUtil::setLength(list, k.n);
        EXPECT_EQ(list.size(), k.want) << k.n;
    }
    std::vector<int> list{1, 2, 3};
    EXPECT_EQ(QdrArrayUtil::setLength(list, 2), (std::vector<int>{1, 2}));
}

TEST(QdrArrayUtil, SpliceAndPop) {
    std::vector<std::string> l{"a", "b", "c"};
    // The last element fills the gap, so removing "a" from a, b, c gives c, b. Order is not kept;
    // an absent value changes nothing.
    QdrArrayUtil::fastSplice(l, std::string("a"));
    EXPECT_EQ(l, (std::vector<std::string>{"c", "b"}));
    QdrArrayUtil::fastSplice(l, std::string("zz"));
    EXPECT_EQ(l.size(), 2U);
    QdrArrayUtil::fastSplice(l, std::string("b"));
    EXPECT_EQ(l, (std::vector<std::string>{"c"}));
    std::vector<int> v{1, 2, 3};
    QdrArrayUtil::swapAndPop(v, 0);
    EXPECT_EQ(v, (std::vector<int>{3, 2}));
    QdrArrayUtil::swapAndPop(v, 5);
    QdrArrayUtil::swapAndPop(v, -1);
    EXPECT_EQ(v.size(), 2U) << "invalid indices change nothing";
    std::vector<int> empty;
    QdrArrayUtil::swapAndPop(empty, 0);
    EXPECT_TRUE(empty.empty());
}

TEST(QdrArrayUtil, FlattenAndClear) {
    std::vector<std::vector<int>> rows{{1, 2}, {}, {3}};
    EXPECT_EQ(QdrArrayUtil::flatten2DArray(rows), (std::vector<int>{1, 2, 3}));
    std::vector<int> inner0 = rows[0];
    QdrArrayUtil::clearArray(rows, true);
    EXPECT_TRUE(rows.empty());
    // A null list is accepted and ignored.
    QdrArrayUtil::clearArray(static_cast<std::vector<int>*>(nullptr));
}

TEST(QdrArrayUtil, EqualsLastContains) {
    std::vector<int> a{1, 2};
    std::vector<int> b{1, 2};
    std::vector<int> c{1, 3};
    std::vector<int> d{1};
    EXPECT_TRUE(QdrArrayUtil::equals(a, b));
    EXPECT_FALSE(QdrArrayUtil::equals(a, c));
    EXPECT_FALSE(QdrArrayUtil::equals(a, d));
    // Two null lists are equal, but a null list never equals a real one.
    EXPECT_TRUE(QdrArrayUtil::equals<int>(nullptr, nullptr));
    EXPECT_FALSE(QdrArrayUtil::equals<int>(&a, nullptr));
    auto x = qdr::make<Thing>();
    auto y = qdr::make<Thing>();
    std::vector<qdr::Ref<Thing>> r1{x};
    std::vector<qdr::Ref<Thing>> r2{y};
    EXPECT_FALSE(QdrArrayUtil::equals(r1, r2)) << "objects compare by identity";
    EXPECT_TRUE(QdrArrayUtil::contains(r1, x));
    EXPECT_FALSE(QdrArrayUtil::contains(r1, y));
    EXPECT_EQ(QdrArrayUtil::last(a), 2);
    // An empty or null list has no last element and gives an empty optional.
    EXPECT_FALSE(QdrArrayUtil::last(std::vector<int>{}).has_value());
    EXPECT_FALSE(QdrArrayUtil::last<int>(nullptr).has_value());
}

} // namespace
