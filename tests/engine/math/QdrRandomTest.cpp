/*
 * Checks the pseudo-random generator against a recurrence worked out by hand in the next helper.
 * Most tests build a generator from a fixed seed, so its sequence of states is known in advance,
 * and compare results and the state left behind. The state is what all draws share: a call that
 * consumes one state too many or too few shifts every later result, which is why many tests read
 * get_currentSeed around a call. Two generators with one seed serve as twins wherever two ways of
 * drawing must agree.
 */
#include "engine/math/QdrRandom.h"
#include "core/Ref.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The modulus of the recurrence as a double, so that state / M is a floating-point ratio. States
// run from 1 to M - 1, which keeps the ratio strictly between 0 and 1.
constexpr double M = 2147483647.0;

qdr::Ref<QdrRandom> seeded(std::int32_t seed) {
    return qdr::make<QdrRandom>(seed);
}

// The integer recurrence the generator must follow bit for bit.
std::int64_t next(std::int64_t s) {
    // The product needs 64 bits: a state near 2147483646 times 48271 is about 1.04e14. A state of
    // 0 would stay 0 for ever, hence the clamping of seeds tested below.
    return s * 48271 % 2147483647;
}

TEST(QdrRandom, StatesFromSeedOne) {
    auto r = seeded(1);
    EXPECT_EQ(r->generate(), 48271);
    EXPECT_EQ(r->generate(), 182605794);
    EXPECT_EQ(r->generate(), 1291394886);
    auto q = seeded(1);
    std::int64_t s = 1;
    for (int i = 0; i < 10000; ++i) {
        s = next(s);
        ASSERT_EQ(q->int_(), s) << "step " << i;
    }
}

TEST(QdrRandom, SeedsAreClamped) {
    struct Case {
        std::int32_t seed;
        std::int32_t want;
    };
    // Both 0 and the modulus 2147483647 would collapse the recurrence to 0, so they move to the
    // nearest valid seed, 1 and 2147483646. A seed already in range, such as 77, is kept.
    for (Case k : {Case{0, 1}, Case{-5, 1}, Case{2147483647, 2147483646}, Case{77, 77}}) {
        auto r = seeded(k.seed);
        EXPECT_EQ(r->get_initialSeed(), k.want);
        EXPECT_EQ(r->get_currentSeed(), k.want);
    }
    auto r = seeded(5);
    // The setter returns the clamped value, not the -3 it was given.
    EXPECT_EQ(r->set_currentSeed(-3), 1);
    EXPECT_EQ(QdrRandom::rangeBound(2147483647), 2147483646);
    // Without a seed the generator starts somewhere valid.
    auto u = qdr::make<QdrRandom>();
    EXPECT_GE(u->get_initialSeed(), 1);
    EXPECT_LE(u->get_initialSeed(), 2147483646);
    std::int32_t again = u->resetInitialSeed();
    EXPECT_EQ(again, u->get_currentSeed());
}

TEST(QdrRandom, ReplayFromCurrentSeed) {
    auto r = seeded(99);
    // One draw moves the state away from the seed, so the mark is a mid-sequence state and not
    // simply 99.
    r->int_(0, 10);
    std::int32_t mark = r->get_currentSeed();
    double f1 = r->float_();
    double f2 = r->float_(-3, 3);
    double f3 = r->int_(1, 6);
    // Restoring the state replays the results only if the same calls follow in the same order,
    // since each draw uses up the next state.
    r->set_currentSeed(mark);
    EXPECT_EQ(r->float_(), f1);
    EXPECT_EQ(r->float_(-3, 3), f2);
    EXPECT_EQ(r->int_(1, 6), f3);
}

TEST(QdrRandom, IntRanges) {
    auto r = seeded(1);
    EXPECT_EQ(r->int_(0, 9), 0); // 48271 / M * 10 is below 1
    auto s = seeded(1);
    EXPECT_EQ(s->int_(5, 5), 5);
    EXPECT_EQ(s->get_currentSeed(), 1) << "equal bounds consume nothing";
    auto a = seeded(42);
    auto b = seeded(42);
    for (int i = 0; i < 200; ++i) {
        // Swapped bounds must neither change the value nor cost an extra draw, or the two
        // generators would drift apart.
        ASSERT_EQ(a->int_(10, 1), b->int_(1, 10));
    }
    // Spans of 2^31 and more stay inside their bounds.
    auto w = seeded(7);
    std::vector<std::int32_t> none;
    for (int i = 0; i < 2000; ++i) {
        // An empty exclusion list is passed by pointer and must behave like no list at all.
        ASSERT_GE(w->int_(0, 2147483647, &none), 0);
        // This span exceeds what a 32-bit difference can hold. The upper bound is the largest
        // int32, so only the lower one is worth asserting.
        std::int32_t v = w->int_(-2147483647, 2147483647);
        ASSERT_GE(v, -2147483647);
    }
}

TEST(QdrRandom, IntExcludes) {
    auto r = seeded(3);
    std::vector<std::int32_t> ex{1, 2};
    for (int i = 0; i < 50; ++i) {
        std::int32_t before = r->get_currentSeed();
        ASSERT_EQ(r->int_(1, 3, &ex), 3);
        // One state per attempt: replay by hand.
        std::int64_t s = before;
        std::int64_t attempts = 0;
        do {
            s = next(s);
            ++attempts;
        } while (std::floor(static_cast<double>(s) / M * 3 + 1) != 3);
        ASSERT_EQ(r->get_currentSeed(), s);
        ASSERT_GE(attempts, 1);
    }
    // Excluding every value would loop for ever: min comes back instead, with no draw.
    std::vector<std::int32_t> all{3, 1, 2, 2};
    // The list above is unsorted and holds 2 twice: four entries, but three distinct values, which
    // is the whole range 1 to 3.
    std::int32_t seed = r->get_currentSeed();
    EXPECT_EQ(r->int_(1, 3, &all), 1);
    EXPECT_EQ(r->get_currentSeed(), seed);
}

TEST(QdrRandom, Floats) {
    auto r = seeded(1);
    EXPECT_EQ(r->float_(), 48271 / M);
    auto s = seeded(1);
    EXPECT_EQ(s->float_(2, 2), 2);
    EXPECT_EQ(s->get_currentSeed(), 1);
    for (int i = 0; i < 1000; ++i) {
        // Reversed bounds work for floats too. The limits themselves are never reached because the
        // ratio is never exactly 0 or 1.
        double v = s->float_(5, -5);
        ASSERT_GT(v, -5);
        ASSERT_LT(v, 5);
    }
    // A float whose only values are excluded gives up instead of hanging.
    auto t = seeded(1);
    double one = 48271 / M * 1e-300;
    std::vector<double> ex{one};
    double got = t->float_(0, 1e-300, &ex);
    EXPECT_GE(got, 0);
}

TEST(QdrRandom, FloatNormalPairs) {
    // Golden values of the Box-Muller pairs from seed 11: the first call of a pair takes the cosine,
    // the second returns the waiting sine partner with its own mean and deviation.
    auto r = seeded(11);
    EXPECT_NEAR(r->floatNormal(), 2.340456333836319, 1e-12);
    // From 11 the states are 530981 and then 2008663734, so a pair costs exactly two draws.
    EXPECT_EQ(r->get_currentSeed(), 2008663734) << "the first call consumes two states";
    // The waiting sine value is about 0.003636; scaled by 2 and moved by 10 it becomes 10.00727.
    EXPECT_NEAR(r->floatNormal(10, 2), 10.007272100496536, 1e-12);
    EXPECT_EQ(r->get_currentSeed(), 2008663734) << "the spare consumes none";
    EXPECT_NEAR(r->floatNormal(-1, 3), -5.089221405671581, 1e-12);
    EXPECT_EQ(r->get_currentSeed(), 1734574184);
    EXPECT_NEAR(r->floatNormal(-1, 3), -4.599596460424312, 1e-12);
}

TEST(QdrRandom, ChancesAndSigns) {
    auto r = seeded(5);
    for (int i = 0; i < 100; ++i) {
        std::int32_t before = r->get_currentSeed();
        ASSERT_FALSE(r->bool_(0));
        // A chance of 0 still consumes a state although its answer is fixed, so callers' sequences
        // do not depend on the chance.
        ASSERT_EQ(r->get_currentSeed(), next(before));
        ASSERT_TRUE(r->bool_(100));
        ASSERT_EQ(r->sign(100), 1);
        ASSERT_EQ(r->sign(0), -1);
    }
}

TEST(QdrRandom, WeightedPicks) {
    auto r = seeded(5);
    std::int32_t before = r->get_currentSeed();
    // With no positive weight there is nothing to choose between: index 0 comes back and the state
    // stays put. An empty list gives 0 as well, so the result alone does not prove that an element
    // exists.
    EXPECT_EQ(r->weightedPick({0, 0}), 0);
    EXPECT_EQ(r->get_currentSeed(), before);
    EXPECT_EQ(r->weightedPick({}), 0);
    for (int i = 0; i < 200; ++i) {
        std::int64_t s = next(r->get_currentSeed());
        // The weights add up to 4, so a draw below 1 picks index 0 and the remaining three
        // quarters pick index 1.
        double drawn = static_cast<double>(s) / M * 4;
        ASSERT_EQ(r->weightedPick({1, 3}), drawn >= 1 ? 1 : 0);
    }
}

TEST(QdrRandom, GetObject) {
    auto r = seeded(8);
    std::vector<int> none;
    EXPECT_FALSE(r->getObject(none).has_value());
    std::vector<int> five{10, 11, 12, 13, 14};
    for (int i = 0; i < 200; ++i) {
        // Start 2 and end 0 come in reverse order and still mean the first three elements, 10 to
        // 12.
        auto v = r->getObject(five, nullptr, 2, 0);
        ASSERT_TRUE(v.has_value());
        ASSERT_LE(*v, 12);
    }
    // The helper belongs to the class and keeps the weights of the latest slice, here indices 0 to
    // 2. This must be read before another pick replaces them.
    EXPECT_EQ(QdrRandom::get_arrayFloatHelper().size(), 3U);
    std::vector<double> weights{0, 0, 0, 0, 1};
    EXPECT_EQ(r->getObject(five, &weights), 14);
    // End index past the weights: the slice stops at the last weight.
    std::vector<double> short2{1, 1};
    for (int i = 0; i < 50; ++i) {
        ASSERT_LE(*r->getObject(five, &short2, 0, 4), 11);
    }
    // Indices outside the array are clamped.
    EXPECT_EQ(*r->getObject(five, nullptr, 9, 9), 14);
    EXPECT_EQ(*r->getObject(five, nullptr, -4, -1), 10);
}

TEST(QdrRandom, Colours) {
    auto r = seeded(21);
    for (int i = 0; i < 100; ++i) {
        QdrColor g = r->color(std::nullopt, std::nullopt, std::nullopt, true);
        ASSERT_EQ(g.get_red(), g.get_green());
        ASSERT_EQ(g.get_red(), g.get_blue());
        // A grey colour takes its shade from the red limits, 0x10 to 0x40, even though the blue
        // limits are 0x30 to 0x60.
        QdrColor h = r->color(QdrColor(0xFF102030U), QdrColor(0xFF405060U), std::nullopt, true);
        ASSERT_EQ(h.get_red(), h.get_blue());
        ASSERT_GE(h.get_red(), 0x10);
        ASSERT_LE(h.get_red(), 0x40);
        // The limits are reversed here, red 200 before red 100, and the given alpha of 77 is used
        // as it is.
        QdrColor c = r->color(QdrColor::fromRGB(200, 0, 0), QdrColor::fromRGB(100, 0, 0), 77);
        ASSERT_GE(c.get_red(), 100);
        ASSERT_LE(c.get_red(), 200);
        ASSERT_EQ(c.get_alpha(), 77);
    }
    // Draw order red, green, blue, alpha, one state each.
    auto a = seeded(3);
    auto b = seeded(3);
    QdrColor c = a->color();
    // The four draws are separate statements because C++ does not fix the order in which function
    // arguments are evaluated; inside the fromRGB call they could run in another order.
    int red = b->int_(0, 255);
    int green = b->int_(0, 255);
    int blue = b->int_(0, 255);
    int alpha = b->int_(0, 255);
    EXPECT_EQ(c, QdrColor::fromRGB(red, green, blue, alpha));
    EXPECT_EQ(a->get_currentSeed(), b->get_currentSeed());
}

} // namespace
