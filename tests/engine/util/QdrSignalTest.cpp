/*
 * Pins down how listeners compare and how signals keep, call and drop them. A signal registers a
 * listener once by equality, calls handlers in registration order, and while a dispatch runs it
 * puts removals in a pending list that is worked off when the loop ends. Many tests therefore have
 * listeners change the signal from inside a dispatch, then read the call order, the processing
 * flag and the pending list. The last tests cover destruction, argument passing and the typed
 * wrapper that forwards to a signal.
 */
#include "engine/util/QdrError.h"
#include "engine/util/QdrSignal0.h"
#include "engine/util/QdrSignal1.h"
#include "engine/util/QdrSignal2.h"
#include "engine/util/QdrSignal4.h"
#include "engine/util/QdrTypedSignal.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The methods add different amounts, 1 and 100 here and 10 in Derived, so the total tells which of
// them ran.
struct Counter {
    int calls = 0;
    void hit() { ++calls; }
    void other() { calls += 100; }
};

struct Derived : Counter {
    void more() { calls += 10; }
};

using L0 = QdrListener<>;

// A bound listener equals another when object and method both match. A wrapped lambda equals only
// its own copies, so the same source text written twice gives two different listeners. An empty
// listener equals one made from nullptr.
TEST(QdrListener, EqualityFollowsIdentity) {
    Counter a;
    Counter b;
    L0 empty;
    EXPECT_EQ(empty, L0(nullptr));
    EXPECT_EQ(L0::bind(&a, &Counter::hit), L0::bind(&a, &Counter::hit));
    EXPECT_NE(L0::bind(&a, &Counter::hit), L0::bind(&b, &Counter::hit));
    EXPECT_NE(L0::bind(&a, &Counter::hit), L0::bind(&a, &Counter::other));
    L0 lambda([] {});
    const L0 copy = lambda; // NOLINT(performance-unnecessary-copy-initialization): the copy is the point
    EXPECT_EQ(lambda, copy);
    EXPECT_NE(lambda, L0([] {}));
    EXPECT_NE(lambda, empty);
    EXPECT_NE(L0::bind(&a, &Counter::hit), empty);
    Derived d;
    // Binding an inherited method through a Derived pointer or through its Counter base must give
    // the same identity; otherwise a remove through the other pointer type would miss.
    EXPECT_EQ(L0::bind(&d, &Counter::hit), L0::bind(static_cast<Counter*>(&d), &Counter::hit));
    EXPECT_NE(L0::bind(&d, &Derived::more), L0::bind(&d, &Counter::hit));
    L0::bind(&d, &Derived::more)();
    EXPECT_EQ(d.calls, 10);
    // An empty std::function and a null object both produce an empty listener, which tests as
    // false.
    EXPECT_FALSE(static_cast<bool>(L0(std::function<void()>())));
    EXPECT_FALSE(static_cast<bool>(L0::bind(static_cast<Counter*>(nullptr), &Counter::hit)));
}

TEST(QdrSignal, AddDispatchRemoveHas) {
    auto sig = qdr::make<QdrSignal1<int>>();
    std::vector<int> seen;
    QdrListener<int> l([&](int v) { seen.push_back(v); });
    sig->add(l);
    // The second add finds an equal listener and changes nothing, so each value is seen once.
    sig->add(l);
    EXPECT_EQ(sig->get_handlers().size(), 1U);
    EXPECT_TRUE(sig->has(l));
    sig->dispatch(3);
    sig->dispatch1(4);
    EXPECT_EQ(seen, (std::vector<int>{3, 4}));
    sig->remove(l);
    EXPECT_FALSE(sig->has(l));
    sig->dispatch(5);
    EXPECT_EQ(seen.size(), 2U);
    // Null and unknown listeners are ignored.
    sig->add(nullptr);
    sig->remove(nullptr);
    // This lambda was never added, so removing it must have no effect.
    sig->remove(QdrListener<int>([](int) {}));
    EXPECT_FALSE(sig->has(nullptr));
    EXPECT_TRUE(sig->get_handlers().empty());
}

// The two listeners are built separately but compare equal, so callers can rebuild a bound
// listener for has or remove instead of storing it.
TEST(QdrSignal, BoundMethodAddedTwiceIsOneHandler) {
    auto sig = qdr::make<QdrSignal0>();
    Counter c;
    sig->add(L0::bind(&c, &Counter::hit));
    sig->add(L0::bind(&c, &Counter::hit));
    EXPECT_EQ(sig->get_handlers().size(), 1U);
    EXPECT_TRUE(sig->has(L0::bind(&c, &Counter::hit)));
    sig->dispatch();
    EXPECT_EQ(c.calls, 1);
}

// The once handler is dropped when the first dispatch finishes, so the second finds no listener,
// and the pending list is left empty.
TEST(QdrSignal, AddOnceFiresOnce) {
    auto sig = qdr::make<QdrSignal0>();
    Counter c;
    sig->addOnce(L0::bind(&c, &Counter::hit));
    sig->dispatch();
    sig->dispatch();
    EXPECT_EQ(c.calls, 1);
    EXPECT_FALSE(sig->has(L0::bind(&c, &Counter::hit)));
    EXPECT_TRUE(sig->get_pendingRemove().empty());
}

// Runs both orders. The message has the same wording either way, even when add came first.
TEST(QdrSignal, OnceFlagConflictRaisesAndChangesNothing) {
    for (bool onceFirst : {true, false}) {
        auto sig = qdr::make<QdrSignal0>();
        Counter c;
        L0 l = L0::bind(&c, &Counter::hit);
        onceFirst ? sig->addOnce(l) : sig->add(l);
        try {
            onceFirst ? sig->add(l) : sig->addOnce(l);
            // FAIL returns from the test instead of throwing, so the catch block receives nothing
            // but the signal's own error.
            FAIL() << "expected the once-conflict error";
        } catch (const QdrError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "You cannot addOnce() then add() the same listener without removing "
                      "the relationship first.");
        }
        ASSERT_EQ(sig->get_handlers().size(), 1U);
        // The existing handler keeps the flag from its first registration.
        EXPECT_EQ(sig->get_handlers()[0]->dispatchOnce, onceFirst);
    }
}

TEST(QdrSignal, OrderIsFirstRegistration) {
    auto sig = qdr::make<QdrSignal0>();
    std::string order;
    L0 a([&] { order += 'a'; });
    L0 b([&] { order += 'b'; });
    sig->add(a);
    sig->add(b);
    sig->add(a); // does not move
    sig->dispatch();
    EXPECT_EQ(order, "ab");
}

TEST(QdrSignal, OnceListenerReaddingItselfIsStillRemoved) {
    auto sig = qdr::make<QdrSignal0>();
    int calls = 0;
    // Declared before it is assigned because the lambda captures it by reference and needs the
    // finished listener when it runs.
    L0 self;
    self = L0([&] {
        ++calls;
        // While the dispatch runs the handler is still listed as a once handler, so this call adds
        // nothing, and the removal after the loop still happens.
        sig->addOnce(self);
    });
    sig->addOnce(self);
    sig->dispatch();
    sig->dispatch();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(sig->has(self));
}

TEST(QdrSignal, RemovalDuringDispatchWaitsForTheLoop) {
    auto sig = qdr::make<QdrSignal0>();
    std::string order;
    L0 b([&] { order += 'b'; });
    bool listedAfterRemove = false;
    L0 a([&] {
        order += 'a';
        if (sig->has(b)) {
            sig->remove(b);
            listedAfterRemove = sig->has(b); // still listed until the loop ends
        }
    });
    sig->add(a);
    sig->add(b);
    sig->dispatch();
    // Although b was removed before its turn, it still runs in this dispatch. The next dispatch
    // adds only an "a", giving "aba".
    EXPECT_EQ(order, "ab");
    EXPECT_TRUE(listedAfterRemove);
    EXPECT_FALSE(sig->has(b));
    sig->dispatch();
    EXPECT_EQ(order, "aba");
}

// New handlers go to the end of the list and the running loop reaches them, so c runs after b in
// the same dispatch.
TEST(QdrSignal, ListenerAddedDuringDispatchRunsInIt) {
    auto sig = qdr::make<QdrSignal0>();
    std::string order;
    L0 c([&] { order += 'c'; });
    L0 a([&] {
        order += 'a';
        sig->add(c);
    });
    L0 b([&] { order += 'b'; });
    sig->add(a);
    sig->add(b);
    sig->dispatch();
    EXPECT_EQ(order, "abc");
}

// The remove only queues b, so the add that follows finds b still listed and does nothing. The
// queued removal then wins once the loop ends, after b has had its one call.
TEST(QdrSignal, RemoveThenReaddWithinADispatchEndsRemoved) {
    auto sig = qdr::make<QdrSignal0>();
    int bCalls = 0;
    L0 b([&] { ++bCalls; });
    L0 a([&] {
        sig->remove(b);
        sig->add(b);
    });
    sig->add(a);
    sig->add(b);
    sig->dispatch();
    EXPECT_EQ(bCalls, 1);
    EXPECT_FALSE(sig->has(b));
}

// The second remove names a listener that is already queued. Working off the queue must cope with
// that and leave it empty.
TEST(QdrSignal, RemovingTwiceOrQueuedTwiceIsHarmless) {
    auto sig = qdr::make<QdrSignal0>();
    L0 b([] {});
    L0 a([&] {
        sig->remove(b);
        sig->remove(b);
    });
    sig->add(a);
    sig->add(b);
    sig->dispatch();
    EXPECT_FALSE(sig->has(b));
    EXPECT_TRUE(sig->has(a));
    EXPECT_TRUE(sig->get_pendingRemove().empty());
}

TEST(QdrSignal, RemoveAllDuringDispatchEndsIt) {
    auto sig = qdr::make<QdrSignal0>();
    int later = 0;
    // Unlike remove, removeAll does not wait for the loop: the list is emptied at once, so the
    // second listener is never reached.
    L0 a([&] { sig->removeAll(); });
    sig->add(a);
    sig->add(L0([&] { ++later; }));
    sig->dispatch();
    EXPECT_EQ(later, 0);
    EXPECT_TRUE(sig->get_handlers().empty());
    EXPECT_FALSE(sig->has(a));
    sig->dispatch();
    EXPECT_EQ(later, 0);
}

// With no handlers, a dispatch must not leave the processing flag set, since later removals would
// then be queued instead of done.
TEST(QdrSignal, EmptyDispatchLeavesPendingAlone) {
    auto sig = qdr::make<QdrSignal2<int, std::string>>();
    sig->dispatch(1, "x");
    EXPECT_TRUE(sig->get_pendingRemove().empty());
    EXPECT_FALSE(sig->get_processingListeners());
}

TEST(QdrSignal, NestedDispatchRunsQueuedRemovalsAndClearsTheFlag) {
    // Outer dispatch: A queues the removal of C, then dispatches again. The inner dispatch walks the list
    // from the start (A does nothing the second time), clears the flag and removes C. Back in the outer
    // loop the flag is clear, so B's removal of itself takes effect at once and shifts the list.
    auto sig = qdr::make<QdrSignal0>();
    std::string order;
    // started limits the nesting to one level, and innerDone keeps b listed through the inner loop
    // so that it removes itself only in the outer one.
    bool started = false;
    bool innerDone = false;
    L0 c([&] { order += 'c'; });
    L0 b;
    L0 d([&] { order += 'd'; });
    L0 a([&] {
        order += 'a';
        if (!started) {
            started = true;
            sig->remove(c);
            sig->dispatch();
            innerDone = true;
            EXPECT_FALSE(sig->get_processingListeners());
            EXPECT_FALSE(sig->has(c));
        }
    });
    b = L0([&] {
        order += 'b';
        if (innerDone) {
            sig->remove(b);
        }
    });
    sig->add(a);
    sig->add(b);
    sig->add(c);
    sig->add(d);
    sig->dispatch();
    // Inner: a b c d (c still listed while the inner loop runs); outer resumes at index 1, where b now
    // sits: b removes itself at once, so d moves to index 1 and is skipped.
    EXPECT_EQ(order, "aabcdb");
    EXPECT_FALSE(sig->has(b));
    EXPECT_TRUE(sig->has(d));
}

// The exception leaves through the dispatch, yet the flag is cleared and the once handler removed
// on the way out. With a stale flag, the remove of b below would only be queued and has would
// still be true.
TEST(QdrSignal, ThrowingListenerDoesNotLeaveTheSignalQueuing) {
    auto sig = qdr::make<QdrSignal0>();
    int onceCalls = 0;
    L0 once([&] {
        ++onceCalls;
        throw std::runtime_error("boom");
    });
    L0 b([] {});
    sig->add(b);
    sig->addOnce(once);
    EXPECT_THROW(sig->dispatch(), std::runtime_error);
    EXPECT_FALSE(sig->get_processingListeners());
    EXPECT_FALSE(sig->has(once));
    sig->remove(b);
    EXPECT_FALSE(sig->has(b));
    EXPECT_EQ(onceCalls, 1);
}

TEST(QdrSignal, DestroyedByItsOwnListenerWhileLastReferenceDrops) {
    auto sig = qdr::make<QdrSignal0>();
    // The listener reaches the owning reference through this pointer so that it can reset it from
    // inside the call.
    qdr::Ref<QdrSignal0>* holder = &sig;
    int later = 0;
    sig->add(L0([&] {
        (*holder)->destroy();
        *holder = nullptr; // the last reference goes while the dispatch runs
    }));
    sig->add(L0([&] { ++later; }));
    // Dispatch goes through a raw pointer because sig becomes null during the call. The signal has
    // to stay alive until its own loop has returned, without help from the caller.
    QdrSignal0* raw = sig.get();
    raw->dispatch();
    EXPECT_EQ(later, 0);
    EXPECT_EQ(sig, nullptr);
}

TEST(QdrSignal, DestroyReleasesAndIgnoresLaterUse) {
    auto sig = qdr::make<QdrSignal0>();
    Counter c;
    sig->add(L0::bind(&c, &Counter::hit));
    // This extra reference keeps the handler alive past destroy, so the test can see that its
    // listener was released.
    qdr::Ref<QdrSignalHandler<>> h = sig->get_handlers()[0];
    sig->destroy();
    EXPECT_FALSE(static_cast<bool>(h->listener));
    // After destroy an add is ignored and a dispatch calls nobody.
    sig->add(L0::bind(&c, &Counter::hit));
    EXPECT_FALSE(sig->has(L0::bind(&c, &Counter::hit)));
    sig->dispatch();
    EXPECT_EQ(c.calls, 0);
}

TEST(QdrSignal, FourArgumentsArriveUnchanged) {
    auto sig = qdr::make<QdrSignal4<int, double, std::string, bool>>();
    std::string got;
    sig->add(QdrListener<int, double, std::string, bool>([&](int a, double b, const std::string& c, bool d) {
        // std::to_string prints a double with six decimals, hence 2.500000.
        got = std::to_string(a) + "/" + std::to_string(b) + "/" + c + "/" + (d ? "t" : "f");
    }));
    sig->dispatch4(1, 2.5, "x", true);
    EXPECT_EQ(got, "1/2.500000/x/t");
}

TEST(QdrTypedSignal, ForwardsToItsSignal) {
    QdrTypedSignal<int> typed;
    int sum = 0;
    QdrListener<int> l([&](int v) { sum += v; });
    typed.add(l);
    EXPECT_TRUE(typed.has(l));
    // The callable is taken once and used after later changes to the listeners, so it must look at
    // the current list when called.
    auto fire = typed.get_dispatch();
    fire(2);
    fire(3);
    EXPECT_EQ(sum, 5);
    typed.remove(l);
    EXPECT_FALSE(typed.has(l));
    typed.addOnce(l);
    typed.removeAll();
    // removeAll also drops a once listener that has not fired yet, so the sum stays 5.
    fire(1);
    EXPECT_EQ(sum, 5);
    qdr::Ref<QdrSignal2<int, int>> s2 = QdrTypedSignal<int, int>::toSignal2<int, int>();
    EXPECT_TRUE(s2->get_handlers().empty());
}

} // namespace
