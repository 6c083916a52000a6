#include "core/Error.h"
#include "core/QdrSlab.h"
#include "core/Ref.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// An object whose C++ constructor hands itself out: no Ref holds it yet, so the new one would free it.
class SharesItselfTooEarly : public QdrRefCounted {
public:
    SharesItselfTooEarly() { kept = qdr::self(this); }
    qdr::Ref<SharesItselfTooEarly> kept;
};

class Node : public QdrRefCounted {
public:
    qdr::Ref<Node> again() { return qdr::self(this); }
};

TEST(CallerMistake, SelfSharesAMadeObject) {
    qdr::Ref<Node> n = qdr::make<Node>();
    qdr::Ref<Node> same = n->again();
    EXPECT_EQ(same, n);
    EXPECT_EQ(n->refCount(), 2u);
    EXPECT_EQ(qdr::self<Node>(nullptr), nullptr);
}

// What a caller can get wrong raises a qdr::Error with its message in every build, internal checks on
// or off.
TEST(CallerMistake, RaisesAnErrorWithItsMessage) {
    const std::string badAlignment =
        "QdrSlab: the alignment must be a power of two no larger than a cache line";
    struct Case {
        const char* name;
        std::function<void()> mistake;
        std::string message;
    };
    const Case cases[] = {
        {"qdr::self in a constructor", [] { qdr::make<SharesItselfTooEarly>(); },
         "qdr::self on an object no Ref holds (in its constructor or destructor)"},
        {"a slab aligned to 0", [] { QdrSlab slab(8, 0); }, badAlignment},
        {"a slab aligned to 24", [] { QdrSlab slab(48, 24); }, badAlignment},
        {"a slab aligned past a cache line", [] { QdrSlab slab(8, 2 * qdr::kCacheLine); }, badAlignment},
    };
    for (const Case& c : cases) {
        try {
            c.mistake();
            ADD_FAILURE() << c.name << ": did not raise";
        } catch (const qdr::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
        }
    }
    const QdrSlab line(8, qdr::kCacheLine);
    EXPECT_EQ(line.get_blockSize(), qdr::kCacheLine);
}

} // namespace
