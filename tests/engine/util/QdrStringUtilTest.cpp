/*
 * Pins down the exact text and lists produced by the string helpers, mostly as tables of input and
 * expected output. The cases lean on the edges: truncation against rounding, absent against empty,
 * and input that is malformed or huge. Most helpers depend on their arguments alone, but class
 * names are looked up between engine start and shutdown, and debug strings use a shared pool and a
 * shared precision. A seeded random run at the end checks list sizes and emptiness rather than
 * exact values.
 */
#include "engine/util/QdrStringUtil.h"
#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/math/QdrRandom.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrSave.h"
#include "engine/util/QdrSignal0.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(QdrStringUtil, TicksAndTimes) {
    // The order of the two ticks doesn't matter, as the result is the size of their difference.
    EXPECT_EQ(QdrStringUtil::formatTicks(0, 1500), "1.5s");
    EXPECT_EQ(QdrStringUtil::formatTicks(1500, 0), "1.5s");
    EXPECT_EQ(QdrStringUtil::formatTicks(7, 7), "0s");
    // The difference is 4,294,967,295 ms, which overflows a signed 32-bit integer, so the
    // subtraction has to be done in a wider type.
    EXPECT_EQ(QdrStringUtil::formatTicks(INT32_MIN, INT32_MAX), "4294967.295s");
    struct Case {
        double seconds;
        bool ms;
        const char* want;
    };
    // Fractions are cut, not rounded: 59.999 stays 0:59.99 instead of reaching 1:00.00. Minutes
    // don't roll over into hours, so 3600 seconds gives 60:00.
    for (Case k : {Case{65.5, false, "1:05"}, Case{65.5, true, "1:05.50"}, Case{5, false, "0:05"},
                   Case{59.999, true, "0:59.99"}, Case{3600, false, "60:00"}, Case{0, true, "0:00.00"}}) {
        EXPECT_EQ(QdrStringUtil::formatTime(k.seconds, k.ms), k.want) << k.seconds;
    }
}

TEST(QdrStringUtil, Money) {
    struct Case {
        double amount;
        bool decimals;
        bool english;
        const char* want;
    };
    // Flooring shows in 999.999, which stays at 999.99, and in 0.29, because 0.29 * 100 is
    // slightly below 29 as a double and drops to 28 cents. The sign survives a zero whole part, as
    // in -0.50, and NaN prints as zero. The third field swaps the roles of comma and point.
    const Case cases[] = {
        {1234567.891, true, true, "1,234,567.89"},
        {1234567.891, true, false, "1.234.567,89"},
        {1000, true, true, "1,000.00"},
        {-0.5, true, true, "-0.50"},
        {5, false, true, "5"},
        {0, true, true, "0.00"},
        {999.999, true, true, "999.99"},
        {1000000, false, true, "1,000,000"},
        {-1234.5, true, false, "-1.234,50"},
        {0.29, true, true, "0.28"}, // floored cents
        {5e9, false, true, "5,000,000,000"},
        {NAN, true, true, "0.00"},
        {1.05, true, true, "1.05"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(QdrStringUtil::formatMoney(k.amount, k.decimals, k.english), k.want) << k.amount;
    }
    // The wording for infinity is left open; the call just has to return some text.
    EXPECT_FALSE(QdrStringUtil::formatMoney(INFINITY).empty());
}

TEST(QdrStringUtil, Bytes) {
    EXPECT_EQ(QdrStringUtil::formatBytes(100), "100Bytes");
    EXPECT_EQ(QdrStringUtil::formatBytes(1023), "1023Bytes");
    EXPECT_EQ(QdrStringUtil::formatBytes(1024), "1kB");
    EXPECT_EQ(QdrStringUtil::formatBytes(1536), "1.5kB");
    EXPECT_EQ(QdrStringUtil::formatBytes(1048576), "1MB");
    // PB is the largest unit, so 1024 to the sixth power stays at 1024PB instead of moving up once
    // more.
    EXPECT_EQ(QdrStringUtil::formatBytes(std::pow(1024.0, 6)), "1024PB");
    EXPECT_EQ(QdrStringUtil::formatBytes(1100, 0), "1kB");
    // Ten to the power of this precision is infinite as a double, so scaling by it directly would
    // ruin the value.
    EXPECT_EQ(QdrStringUtil::formatBytes(1536, 2147483647), "1.5kB");
}

TEST(QdrStringUtil, ListsAndMarkup) {
    EXPECT_EQ(QdrStringUtil::formatArray(std::vector<int>{1, 2, 3}), "1, 2, 3");
    EXPECT_EQ(QdrStringUtil::formatArray(std::vector<double>{1.5, 2}), "1.5, 2");
    EXPECT_EQ(QdrStringUtil::formatArray(std::vector<std::string>{}), "");
    EXPECT_EQ(QdrStringUtil::formatArray(static_cast<const std::vector<int>*>(nullptr)), "");
    EXPECT_EQ(QdrStringUtil::formatArray(std::vector<std::optional<int>>{1, std::nullopt}), "1, null");
    // The map's keys are listed and its values ignored.
    EXPECT_EQ(QdrStringUtil::formatStringMap(std::map<std::string, int>{{"a", 1}}), "a");
    EXPECT_EQ(QdrStringUtil::formatStringMap(std::map<std::string, int>{{"a", 1}, {"b", 2}}), "a, b");
    EXPECT_EQ(QdrStringUtil::formatStringMap(std::map<std::string, int>{}), "");
    EXPECT_EQ(QdrStringUtil::filterDigits("a1b2-3.4"), "1234");
    EXPECT_EQ(QdrStringUtil::htmlFormat("hi"), "<font size='12' color='#FFFFFF'>hi</font>");
    // The colour is passed without its hash sign, which the helper adds. Bold sits closest to the
    // font tag and underline is outermost.
    EXPECT_EQ(QdrStringUtil::htmlFormat("hi", 8, "00FF00", true, true, true),
              "<u><i><b><font size='8' color='#00FF00'>hi</font></b></i></u>");
}

TEST(QdrStringUtil, ClassNames) {
    // Registered names are looked up between this call and the shutdown at the end of the test.
    QdrG::staticInit();
    auto a = qdr::make<QdrSave>();
    auto b = qdr::make<QdrSave>();
    EXPECT_EQ(QdrStringUtil::getClassName(a), "quadrillo.util.QdrSave");
    EXPECT_EQ(QdrStringUtil::getClassName(a, true), "QdrSave");
    EXPECT_EQ(QdrStringUtil::getClassName(QdrClass::of<QdrSignal0>(), true), "QdrSignal0");
    // The full name carries an extra module segment, and the short form keeps what follows the
    // last dot.
    EXPECT_EQ(QdrStringUtil::getClassName(QdrClass::of<QdrSignal0>()),
              "quadrillo.util._QdrSignal.QdrSignal0");
    EXPECT_TRUE(QdrStringUtil::sameClassName(a, b));
    EXPECT_FALSE(QdrStringUtil::sameClassName(a, qdr::make<QdrRandom>(1)));
    // A null object gives no value, which differs from an empty name. The cast selects the object
    // overload.
    EXPECT_FALSE(QdrStringUtil::getClassName(static_cast<const QdrRefCounted*>(nullptr)).has_value());
    // Registered classes make instances of themselves.
    const QdrClass* cls = QdrClass::find("quadrillo.util.LabelValuePair");
    // Stops the test here, since the next line dereferences the pointer.
    ASSERT_NE(cls, nullptr);
    qdr::Ref<QdrRefCounted> made = cls->createInstance();
    EXPECT_TRUE(cls->isInstance(made.get()));
    EXPECT_EQ(QdrStringUtil::getClassName(made, true), "LabelValuePair");
    QdrG::shutdown();
}

TEST(QdrStringUtil, Domains) {
    struct Case {
        const char* url;
        const char* want;
    };
    // The result is the last two labels of a host that follows "://", in lower case, and "local"
    // when no such host is found. A candidate without a dot doesn't end the search: in the longer
    // sentence localhost is passed over and git.host.org gives host.org. The trailing dot in
    // a.b.c. is ignored, giving b.c.
    const Case cases[] = {
        {"https://www.Example.com/path", "example.com"},
        {"http://a.b.c.d/x", "c.d"},
        {"http://a.b.c./x", "b.c"},
        {"ftp://localhost/x", "local"},
        {"example.com", "local"},
        {"", "local"},
        {"see http://localhost then svn+ssh://git.host.org:22/x", "host.org"},
        {"http://x://sub.y.z", "y.z"},
        {"HTTP://FOO.BAR", "foo.bar"},
        {"http://a..b.c", "local"},
        {"http://-a.b-", "-a.b-"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(QdrStringUtil::getDomain(k.url), k.want) << k.url;
    }
    // With 200,000 letters before the separator, a matcher that recurses per character could
    // exhaust the stack, and one that rescans from each letter would take quadratic time.
    EXPECT_EQ(QdrStringUtil::getDomain(std::string(200000, 'a') + "://b.c"), "b.c");
}

TEST(QdrStringUtil, NumberLists) {
    // An unreadable entry becomes 0 instead of being skipped, so later entries keep their
    // positions.
    EXPECT_EQ(QdrStringUtil::toIntArray("1,x,0x1F"), (std::vector<std::int32_t>{1, 0, 31}));
    // Parsing stops at the first character that doesn't fit: 3.9 gives 3, and 0XfFz gives 255.
    // 4294967297 is 2^32 + 1 and wraps to 1.
    EXPECT_EQ(QdrStringUtil::toIntArray(" -12, +7,3.9,0XfFz,,4294967297"),
              (std::vector<std::int32_t>{-12, 7, 3, 255, 0, 1}));
    // Empty text gives no list at all, not a list with one zero in it.
    EXPECT_FALSE(QdrStringUtil::toIntArray("").has_value());
    EXPECT_FALSE(QdrStringUtil::toIntArray(std::nullopt).has_value());
    auto f = QdrStringUtil::toFloatArray("1.5,,2");
    ASSERT_TRUE(f.has_value());
    ASSERT_EQ(f->size(), 3U);
    EXPECT_EQ((*f)[0], 1.5);
    // Unlike the integer version, an empty entry becomes NaN. NaN is unequal even to itself, so an
    // equality check couldn't confirm it.
    EXPECT_TRUE(std::isnan((*f)[1]));
    EXPECT_EQ((*f)[2], 2);
    auto g = QdrStringUtil::toFloatArray(" -1e3,0x10,inf,abc");
    EXPECT_EQ((*g)[0], -1000);
    EXPECT_EQ((*g)[1], 16);
    EXPECT_TRUE(std::isinf((*g)[2]));
    EXPECT_TRUE(std::isnan((*g)[3]));
    EXPECT_FALSE(QdrStringUtil::toFloatArray("").has_value());
}

TEST(QdrStringUtil, ArrayToCSV) {
    EXPECT_EQ(QdrStringUtil::arrayToCSV({0, 1, 2, 3}, 2), "0, 1\n2, 3");
    // Inverting swaps 0 and 1 and leaves other numbers alone, so 2 stays 2.
    EXPECT_EQ(QdrStringUtil::arrayToCSV({0, 1, 2}, 3, true), "1, 0, 2");
    // Five values at width 2 make 5 / 2 = 2 full rows; the leftover 4 is dropped.
    EXPECT_EQ(QdrStringUtil::arrayToCSV({0, 1, 2, 3, 4}, 2), "0, 1\n2, 3");
    EXPECT_EQ(QdrStringUtil::arrayToCSV({0, 1}, 0), "");
    EXPECT_EQ(QdrStringUtil::arrayToCSV({0, 1}, -3), "");
    EXPECT_EQ(QdrStringUtil::arrayToCSV({}, 4), "");
}

TEST(QdrStringUtil, DebugStringConsumesPairs) {
    auto& pool = qdr::LabelValuePair::get_pool();
    // The pool is shared static state, so later lengths are compared with this one. With an empty
    // pool both weak calls below make new pairs, and printing them then adds two.
    std::int32_t before = pool.get_length();
    qdr::Ref<qdr::LabelValuePair> x = qdr::LabelValuePair::weak("x", 1.23456);
    qdr::Ref<qdr::LabelValuePair> y = qdr::LabelValuePair::weak("y", 2);
    EXPECT_EQ(QdrStringUtil::getDebugString({x, y}), "(x: 1.235 | y: 2)");
    EXPECT_EQ(pool.get_length(), before + 2);
    EXPECT_FALSE(x->label.has_value()) << "pairs are destroyed on their way back";
    EXPECT_EQ(QdrStringUtil::getDebugString({}), "()");
    // 3e6 is written out without an exponent, and a value of monostate prints as null.
    EXPECT_EQ(QdrStringUtil::getDebugString({qdr::LabelValuePair::weak("big", 3e6),
                                             qdr::LabelValuePair::weak("ok", true),
                                             qdr::LabelValuePair::weak("s", std::string("t")),
                                             qdr::LabelValuePair::weak("none", std::monostate{})}),
              "(big: 3000000 | ok: true | s: t | none: null)");
    QdrStringUtil::set_debugPrecision(1);
    EXPECT_EQ(QdrStringUtil::getDebugString({qdr::LabelValuePair::weak("x", 1.26)}), "(x: 1.3)");
    // The precision is static, so the default of three places is put back for whatever runs next.
    QdrStringUtil::set_debugPrecision(3);
    // A pair put twice is in the pool once.
    qdr::Ref<qdr::LabelValuePair> p = qdr::LabelValuePair::weak("p", 1);
    // Counted after p has been taken out, so returning it must raise the length by exactly one.
    std::int32_t n = pool.get_length();
    p->put();
    p->put();
    EXPECT_EQ(pool.get_length(), n + 1);
    // weak reuses what the pool holds.
    qdr::Ref<qdr::LabelValuePair> again = qdr::LabelValuePair::weak("again", 2);
    // The pool also holds pairs printed earlier, so getting p back shows that the last pair
    // returned is the first handed out.
    EXPECT_EQ(again, p);
    EXPECT_EQ(again->label, "again");
}

TEST(QdrStringUtil, StringHelpers) {
    EXPECT_TRUE(QdrStringUtil::contains("hello", "ell"));
    EXPECT_TRUE(QdrStringUtil::contains("hello", ""));
    EXPECT_FALSE(QdrStringUtil::contains("hello", "xyz"));
    EXPECT_EQ(QdrStringUtil::remove("a-b-c", "-"), "abc");
    // Matches are taken from the left without overlap: the first two letters go and the last one
    // remains.
    EXPECT_EQ(QdrStringUtil::remove("aaa", "aa"), "a");
    EXPECT_EQ(QdrStringUtil::remove("abc", ""), "abc");
    EXPECT_EQ(QdrStringUtil::insert("abcd", "XY", 2), "abXYcd");
    EXPECT_EQ(QdrStringUtil::insert("abcd", "XY", 0), "XYabcd");
    // Positions outside the text are clamped: 99 appends and -5 inserts at the front.
    EXPECT_EQ(QdrStringUtil::insert("abcd", "XY", 99), "abcdXY");
    EXPECT_EQ(QdrStringUtil::insert("abcd", "XY", -5), "XYabcd");
    EXPECT_TRUE(QdrStringUtil::isNullOrEmpty(std::nullopt));
    EXPECT_TRUE(QdrStringUtil::isNullOrEmpty(""));
    EXPECT_FALSE(QdrStringUtil::isNullOrEmpty(" "));
    std::vector<std::string> list{"b", "A", "a", "c", "B2", "\xe9"};
    QdrStringUtil::sortAlphabetically(list);
    // Case is ignored, so these two compare equal and either order is accepted.
    EXPECT_TRUE((list[0] == "A" && list[1] == "a") || (list[0] == "a" && list[1] == "A"));
    EXPECT_EQ(list[2], "b");
    EXPECT_EQ(list[3], "B2");
    EXPECT_EQ(list[4], "c");
    // As an unsigned byte this is 233 and sorts after the letters; as a signed char it would be
    // -23 and come first.
    EXPECT_EQ(list[5], "\xe9") << "bytes compare unsigned";
}

// Random text through the number and CSV helpers: no crash, no sanitizer report, sane shapes.
TEST(QdrStringUtil, NumberAndCSVFuzz) {
    // The fixed seed makes a failing run repeatable.
    std::mt19937 rng(99);
    const std::string alphabet = "0123456789xX-+., \teE.naifNAIF";
    for (int n = 0; n < 4000; ++n) {
        std::string s;
        std::size_t len = rng() % 40;
        for (std::size_t i = 0; i < len; ++i) {
            // Odd rounds use arbitrary bytes. Even rounds draw from the alphabet above, which
            // often forms signs, hex prefixes, exponents, and pieces of nan and inf.
            s += n % 2 ? static_cast<char>(rng() & 0xFF) : alphabet[rng() % alphabet.size()];
        }
        auto ints = QdrStringUtil::toIntArray(s);
        auto floats = QdrStringUtil::toFloatArray(s);
        ASSERT_EQ(ints.has_value(), !s.empty());
        ASSERT_EQ(floats.has_value(), !s.empty());
        if (ints) {
            std::size_t commas = static_cast<std::size_t>(std::count(s.begin(), s.end(), ','));
            // Commas separate entries and empty entries count too, so the list has one more
            // element than there are commas.
            ASSERT_EQ(ints->size(), commas + 1);
            ASSERT_EQ(floats->size(), commas + 1);
            // Gives widths from -1 to 3, so both rejected and usable widths occur.
            auto width = static_cast<std::int32_t>(rng() % 5) - 1;
            std::string csv = QdrStringUtil::arrayToCSV(*ints, width, n % 3 == 0);
            if (width < 1) {
                ASSERT_TRUE(csv.empty());
            }
        }
        (void)QdrStringUtil::getDomain(s);
        (void)QdrStringUtil::formatMoney(floats && !floats->empty() ? (*floats)[0] : 0);
    }
}

} // namespace
