/*
 * Checks that the version text picks up the shared build identifier at the time of the call: empty
 * adds nothing, a long one is cut to seven characters, a short one appears whole.
 */
#include "engine/system/QdrVersion.h"
#include "core/Ref.h"

#include <gtest/gtest.h>

namespace {

// Restores the build identifier after a test changes it.
struct ShaGuard {
    std::string saved = QdrVersion::sha();
    ~ShaGuard() { QdrVersion::sha() = saved; }
};

TEST(QdrVersion, TextForm) {
    ShaGuard guard;
    auto v = qdr::make<QdrVersion>(4, 3, 0);
    QdrVersion::sha() = "";
    EXPECT_EQ(v->toString(), "Quadrillo 4.3.0");
    QdrVersion::sha() = "0123456789abcdef0123456789abcdef01234567\n";
    EXPECT_EQ(v->toString(), "Quadrillo 4.3.0@0123456");
    QdrVersion::sha() = "abc";
    EXPECT_EQ(v->toString(), "Quadrillo 4.3.0@abc");
}

} // namespace
