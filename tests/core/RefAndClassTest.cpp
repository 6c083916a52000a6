/*
 * Exercises reference counting through qdr::Ref, qdr::make and qdr::keepAlive, and the QdrClass
 * registry, using small classes that exist only for these tests. Destruction is observed through
 * gLog: a test points it at a local vector, lets the last reference go inside an inner scope, then
 * reads which destructors ran. The registry test looks classes up by name, creates instances from
 * them and checks the instances against the class records.
 */
#include "core/QdrClass.h"
#include "core/Ref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Points at a vector local to the running test, so it has to be null again before that vector goes
// out of scope; while null, destructors log nothing.
std::vector<std::string>* gLog = nullptr;

class Base : public QdrRefCounted {
public:
    ~Base() override {
        if (gLog) {
            gLog->push_back("~" + name);
        }
    }
    // Two-phase construction: the virtual hook runs with the full derived type.
    void construct(std::string n) {
        // init() is called here and not from a constructor, where the call would resolve to
        // Base::init and kind would read "base" even for a Derived.
        name = std::move(n);
        init();
    }
    virtual void init() { kind = "base"; }
    const QdrClass* get_qdrClass() const override { return QdrClass::of<Base>(); }

    std::string name;
    std::string kind;
};

class Derived : public Base {
public:
    void init() override { kind = "derived"; }
    const QdrClass* get_qdrClass() const override { return QdrClass::of<Derived>(); }
};

// Starts true so that a false afterwards proves the destructor ran and keepAlive answered null.
bool gKeptWhileDying = true;

class KeepsItselfWhileDying : public Base {
public:
    ~KeepsItselfWhileDying() override { gKeptWhileDying = qdr::keepAlive(this) != nullptr; }
};

// Has no construct(), so make hands its arguments to the constructor instead.
class Plain : public QdrRefCounted {
public:
    explicit Plain(int v) : value(v) {}
    int value;
};

TEST(Ref, MakeRunsConstructWithVirtualDispatch) {
    qdr::Ref<Base> d = qdr::make<Derived>("d");
    EXPECT_EQ(d->kind, "derived");
    EXPECT_EQ(d->name, "d");
    qdr::Ref<Plain> p = qdr::make<Plain>(7);
    EXPECT_EQ(p->value, 7);
}

TEST(Ref, CountsAndDeletesOnLastRelease) {
    std::vector<std::string> log;
    gLog = &log;
    {
        qdr::Ref<Base> a = qdr::make<Base>("a");
        EXPECT_EQ(a->refCount(), 1u);
        qdr::Ref<Base> b = a;
        EXPECT_EQ(a->refCount(), 2u);
        // A reference of a base type shares the same count, which goes 1, 2, 3 here and falls back
        // to 1 once b and up let go.
        qdr::Ref<QdrRefCounted> up = b;
        EXPECT_EQ(a->refCount(), 3u);
        b = nullptr;
        up.reset();
        EXPECT_TRUE(log.empty());
        // Moving hands over the reference without counting it again, leaving a empty and the count
        // at 1.
        qdr::Ref<Base> moved = std::move(a);
        EXPECT_FALSE(a);
        EXPECT_EQ(moved->refCount(), 1u);
        moved = moved; // self-assignment keeps the object
        EXPECT_EQ(moved->name, "a");
    }
    gLog = nullptr;
    EXPECT_EQ(log, std::vector<std::string>{"~a"});
}

TEST(Ref, CastAndCompare) {
    qdr::Ref<QdrRefCounted> any = qdr::make<Derived>("x");
    EXPECT_TRUE(qdr::refCast<Derived>(any));
    EXPECT_FALSE(qdr::refCast<Plain>(any));
    EXPECT_TRUE(qdr::refCast<Base>(any) == any);
    EXPECT_TRUE(qdr::Ref<Base>() == nullptr);
}

TEST(QdrClass, RegistryNamesCreatesAndTests) {
    const QdrClass& base = QdrClass::define<Base>("test.pkg.Base");
    const QdrClass& derived = QdrClass::define<Derived>("test.pkg.Derived");
    // Defining a class a second time returns the first record, and the new name is ignored.
    EXPECT_EQ(&QdrClass::define<Base>("ignored"), &base);
    EXPECT_EQ(QdrClass::find("test.pkg.Derived"), &derived);
    EXPECT_EQ(QdrClass::find("test.pkg.Nope"), nullptr);
    EXPECT_EQ(base.get_shortName(), "Base");

    qdr::Ref<QdrRefCounted> made = derived.createInstance();
    ASSERT_TRUE(made);
    // The lookup goes by the object's own class, although the reference is typed as the common
    // base.
    EXPECT_EQ(QdrClass::of(made.get()), &derived);
    EXPECT_TRUE(base.isInstance(made.get()));
    EXPECT_TRUE(derived.isInstance(made.get()));
    qdr::Ref<QdrRefCounted> b = base.createInstance();
    EXPECT_FALSE(derived.isInstance(b.get()));
    EXPECT_FALSE(base.isInstance(nullptr));
    EXPECT_EQ(QdrClass::of(nullptr), nullptr);
}

} // namespace

namespace {

TEST(Ref, KeepAliveHoldsSharedObjectsAndLeavesOthersAlone) {
    std::vector<std::string> log;
    gLog = &log;
    {
        qdr::Ref<Base> owner = qdr::make<Base>("shared");
        const auto keep = qdr::keepAlive(owner.get());
        owner = nullptr; // what a listener dropping the last reference does
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(keep->name, "shared");
    }
    EXPECT_EQ(log, std::vector<std::string>{"~shared"});
    log.clear();
    {
        // In its destructor no Ref holds the object any more: keeping it alive would free it twice.
        qdr::Ref<Base> dying = qdr::make<KeepsItselfWhileDying>();
        // Made without arguments, the object never went through construct(), so the name that
        // ~Base logs is set by hand.
        dying->name = "dying";
    }
    EXPECT_FALSE(gKeptWhileDying);
    EXPECT_EQ(log, std::vector<std::string>{"~dying"});
    EXPECT_EQ(qdr::keepAlive<Base>(nullptr), nullptr);
    gLog = nullptr;
}

} // namespace
