#include "core/QdrReleaseScope.h"
#include "core/Ref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Logs its deletion; `onDelete` runs in its destructor (releasing what it holds, opening scopes).
class Tracked : public QdrRefCounted {
public:
    void construct(std::vector<std::string>* log_, std::string name_) {
        log = log_;
        name = std::move(name_);
    }
    ~Tracked() override {
        if (onDelete) {
            onDelete();
        }
        log->push_back(name);
    }
    std::vector<std::string>* log = nullptr;
    std::string name;
    qdr::Ref<Tracked> child;
    std::function<void()> onDelete;
};

TEST(QdrReleaseScope, OutsideAScopeTheLastReleaseDeletesAtOnce) {
    std::vector<std::string> log;
    EXPECT_FALSE(QdrReleaseScope::isOpen());
    qdr::Ref<Tracked> a = qdr::make<Tracked>(&log, "a");
    a = nullptr;
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    EXPECT_EQ(QdrReleaseScope::parkedCount(), 0u);
}

TEST(QdrReleaseScope, DeletionWaitsForTheOutermostScope) {
    std::vector<std::string> log;
    {
        const QdrReleaseScope outer;
        qdr::Ref<Tracked> a = qdr::make<Tracked>(&log, "a");
        Tracked* raw = a.get();
        {
            const QdrReleaseScope inner;
            a = nullptr;
            EXPECT_EQ(QdrReleaseScope::parkedCount(), 1u);
        }
        EXPECT_TRUE(QdrReleaseScope::isOpen());
        EXPECT_TRUE(log.empty());
        // Parked, it is still whole and held once (by the scope).
        EXPECT_EQ(raw->name, "a");
        EXPECT_EQ(raw->refCount(), 1u);
    }
    EXPECT_FALSE(QdrReleaseScope::isOpen());
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    EXPECT_EQ(QdrReleaseScope::parkedCount(), 0u);
}

// An object referenced again while parked (qdr::self or keepAlive from a call still running on it) lives
// on past the scope; dropped again inside the scope, it is deleted once when the scope closes.
TEST(QdrReleaseScope, ReferencedAgainWhileParked) {
    struct Case {
        const char* name;
        bool dropAgainInside; // the new reference also drops before the scope closes
    };
    for (const Case c : {Case{"kept past the scope", false}, Case{"dropped again inside", true}}) {
        std::vector<std::string> log;
        qdr::Ref<Tracked> again;
        {
            const QdrReleaseScope scope;
            qdr::Ref<Tracked> a = qdr::make<Tracked>(&log, "a");
            Tracked* raw = a.get();
            a = nullptr;
            again = qdr::self(raw);
            EXPECT_NE(qdr::keepAlive(raw), nullptr) << c.name;
            EXPECT_EQ(raw->refCount(), 2u) << c.name;
            if (c.dropAgainInside) {
                again = nullptr;
                EXPECT_EQ(QdrReleaseScope::parkedCount(), 1u) << c.name;
            }
        }
        if (c.dropAgainInside) {
            EXPECT_EQ(log, std::vector<std::string>{"a"}) << c.name;
            continue;
        }
        ASSERT_TRUE(log.empty()) << c.name;
        EXPECT_EQ(again->refCount(), 1u) << c.name;
        again = nullptr; // the ordinary way now
        EXPECT_EQ(log, std::vector<std::string>{"a"}) << c.name;
    }
}

// Deletions at the close may drop more last references: what the deleted objects held, and what a
// destructor parks in a scope of its own. Everything is gone when the outermost scope is.
TEST(QdrReleaseScope, DeletionsThatReleaseMoreAreDrainedToo) {
    std::vector<std::string> log;
    {
        const QdrReleaseScope scope;
        qdr::Ref<Tracked> parent = qdr::make<Tracked>(&log, "parent");
        parent->child = qdr::make<Tracked>(&log, "child");
        qdr::Ref<Tracked> other = qdr::make<Tracked>(&log, "other");
        Tracked* rawParent = parent.get();
        Tracked* rawOther = other.get();
        rawOther->child = qdr::make<Tracked>(&log, "grandchild");
        // Releases its child inside a scope opened by its own destructor; the child must outlive that call.
        rawParent->onDelete = [rawParent] {
            const QdrReleaseScope own;
            Tracked* child = rawParent->child.get();
            rawParent->child = nullptr;
            EXPECT_EQ(child->name, "child");
        };
        parent = nullptr;
        other = nullptr;
        EXPECT_TRUE(log.empty());
    }
    std::vector<std::string> sorted = log;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"child", "grandchild", "other", "parent"}));
    EXPECT_EQ(QdrReleaseScope::parkedCount(), 0u);
}

// Counts are per thread: a scope on one thread defers nothing another thread releases.
TEST(QdrReleaseScope, AScopeHoldsOnlyItsOwnThreadsObjects) {
    const QdrReleaseScope scope;
    std::vector<std::string> log;
    bool openThere = true;
    std::thread worker([&] {
        openThere = QdrReleaseScope::isOpen();
        qdr::Ref<Tracked> a = qdr::make<Tracked>(&log, "worker");
        a = nullptr;
    });
    worker.join();
    EXPECT_FALSE(openThere);
    EXPECT_EQ(log, std::vector<std::string>{"worker"});
    EXPECT_EQ(QdrReleaseScope::parkedCount(), 0u);
}

} // namespace
