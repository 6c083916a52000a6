#include "core/QdrStore.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace {

std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

struct StoreCase {
    double before;
    double value;
};

// Whatever the slot held, it ends up holding exactly the value given, down to the bits: values that compare
// equal but differ (the two zeros) and NaNs with other payloads are written too.
TEST(QdrStore, TheSlotHoldsExactlyTheValueGiven) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double otherNan = std::bit_cast<double>(bits(nan) | 1u);
    const StoreCase cases[] = {
        {1.5, 1.5},      {1.5, 2.5},
        {0.0, -0.0},     {-0.0, 0.0},
        {nan, otherNan}, {nan, 3.0},
        {3.0, nan},      {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()},
    };
    for (const StoreCase& c : cases) {
        double slot = c.before;
        qdr::store(slot, c.value);
        EXPECT_EQ(bits(slot), bits(c.value)) << c.before << " <- " << c.value;
    }
}

TEST(QdrStore, IntegersAndFlagsAreStoredByValue) {
    std::int32_t flags = 0x0011;
    qdr::store(flags, std::int32_t{0x0011});
    EXPECT_EQ(flags, 0x0011);
    qdr::store(flags, std::int32_t{0});
    EXPECT_EQ(flags, 0);
    bool on = false;
    qdr::store(on, true);
    EXPECT_TRUE(on);
}

} // namespace
