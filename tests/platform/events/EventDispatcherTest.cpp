/*
 * Checks in what order a dispatcher calls its listeners, how it tells them apart, and what happens
 * when listeners are added, removed or destroyed along with their dispatcher while an event is
 * being delivered. The event tests build their own dispatcher, register lambdas or member
 * functions that write into local variables, dispatch, and compare what was written as soon as the
 * call returns. Removal and lookup go by a key, which registration returns or which is formed from
 * an object and its member function. The last test does the same for the frame callbacks, which
 * belong to no object.
 */
#include "platform/events/EventDispatcher.h"
#include "core/Ref.h"
#include "platform/core/FramePoll.h"
#include "platform/events/KeyboardEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Event;
using platform::EventDispatcher;

// Registered by address, so the hits land in the test's own object, which has to outlive its
// registration.
struct Counter {
    int hits = 0;
    void onEvent(Event&) { ++hits; }
};

TEST(EventDispatcher, PriorityThenRegistrationOrder) {
    qdr::Ref<EventDispatcher> dRef = qdr::make<EventDispatcher>();
    EventDispatcher& d = *dRef;
    std::vector<std::string> order;
    d.addEventListener("x", [&](Event&) { order.push_back("a0"); });
    // Registered second, but its priority of 5 puts it before a0 and c0, which share the default
    // and so keep their registration order.
    d.addEventListener(
        "x", [&](Event&) { order.push_back("b5"); }, false, 5);
    d.addEventListener("x", [&](Event&) { order.push_back("c0"); });
    d.addEventListener("y", [&](Event&) { order.push_back("other"); });
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_EQ(order, (std::vector<std::string>{"b5", "a0", "c0"}));
    EXPECT_EQ(e.target, &d);
}

TEST(EventDispatcher, MemberListenersHaveIdentity) {
    qdr::Ref<EventDispatcher> dRef = qdr::make<EventDispatcher>();
    EventDispatcher& d = *dRef;
    Counter c;
    d.addEventListener("x", &c, &Counter::onEvent);
    d.addEventListener("x", &c, &Counter::onEvent); // same pair: ignored
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_EQ(c.hits, 1);
    // A key formed from the same pair equals the one stored at registration, so a caller need not
    // keep the returned key.
    EXPECT_TRUE(d.hasEventListener("x", platform::ListenerKey::of(&c, &Counter::onEvent)));
    d.removeEventListener("x", &c, &Counter::onEvent);
    // One removal is enough, because the repeated add made no second entry.
    EXPECT_FALSE(d.hasEventListener("x"));
    d.dispatchEvent(e);
    EXPECT_EQ(c.hits, 1);
}

struct KeyCounter {
    std::vector<int> codes;
    void onKey(platform::KeyboardEvent& e) { codes.push_back(e.keyCode); }
};

// A typed listener sees only its event class: a plain event under the same type name passes it by.
TEST(EventDispatcher, TypedListenersTakeOnlyTheirEventClass) {
    auto d = qdr::make<EventDispatcher>();
    std::vector<int> seen;
    // A lambda's event class is named in the call; for a member function it follows from the
    // parameter type.
    d->addEventListener<platform::KeyboardEvent>(
        "keyDown", [&](platform::KeyboardEvent& e) { seen.push_back(e.keyCode); });
    KeyCounter member;
    d->addEventListener("keyDown", &member, &KeyCounter::onKey);
    d->addEventListener("keyDown", &member, &KeyCounter::onKey); // same pair: ignored
    int plain = 0;
    d->addEventListener("keyDown", [&](Event&) { ++plain; });

    platform::KeyboardEvent key("keyDown", 65, 97);
    Event other("keyDown");
    d->dispatchEvent(key);
    d->dispatchEvent(other);
    EXPECT_EQ(seen, std::vector<int>{65});
    EXPECT_EQ(member.codes, std::vector<int>{65});
    EXPECT_EQ(plain, 2);

    d->removeEventListener("keyDown", &member, &KeyCounter::onKey);
    d->dispatchEvent(key);
    EXPECT_EQ(member.codes, std::vector<int>{65});
    // Of the three dispatches two carried a KeyboardEvent, and removing the member listener left
    // this one in place.
    EXPECT_EQ(seen, (std::vector<int>{65, 65}));
}

TEST(EventDispatcher, ChangesDuringDispatchAreSafe) {
    auto d = qdr::make<EventDispatcher>();
    std::vector<std::string> order;
    // Declared ahead of the first listener, which captures it by reference, and filled in before
    // the dispatch reads it.
    platform::ListenerKey second;
    d->addEventListener("x", [&](Event&) {
        order.push_back("first");
        d->removeEventListener("x", second);
        // Stays out of the running dispatch: additions wait, whereas the removal above takes
        // effect at once.
        d->addEventListener("x", [&](Event&) { order.push_back("late"); });
    });
    second = d->addEventListener("x", [&](Event&) { order.push_back("second"); });
    Event e("x");
    d->dispatchEvent(e);
    EXPECT_EQ(order, (std::vector<std::string>{"first"}));

    // A listener that drops the last reference to its dispatcher does not crash the dispatch.
    auto victim = qdr::make<EventDispatcher>();
    int after = 0;
    victim->addEventListener("y", [&](Event&) { victim = nullptr; });
    victim->addEventListener("y", [&](Event&) { ++after; });
    // The first listener sets victim to null, so the call goes through a plain pointer. The
    // dispatcher has to stay alive until the second listener has run, which after == 1 shows.
    EventDispatcher* raw = victim.get();
    Event y("y");
    raw->dispatchEvent(y);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(victim);
}

TEST(EventDispatcher, ListenerKeepsItsStateAndMayRemoveItselfWhileRunning) {
    qdr::Ref<EventDispatcher> dRef = qdr::make<EventDispatcher>();
    EventDispatcher& d = *dRef;
    std::vector<int> seen;
    // The count lives in the closure itself, so 1, 2, 3 shows that one stored listener is called
    // throughout and not a fresh copy.
    d.addEventListener("x", [&seen, count = 0](Event&) mutable { seen.push_back(++count); });
    platform::ListenerKey self;
    std::string tail;
    self = d.addEventListener("x", [&, text = std::string("still here")](Event&) {
        // The closure must outlive its own removal, since the next line still reads text from it.
        d.removeEventListener("x", self);
        tail = text; // the listener's own capture, read after its removal
    });
    Event e("x");
    d.dispatchEvent(e);
    d.dispatchEvent(e);
    d.dispatchEvent(e);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(tail, "still here");
    EXPECT_FALSE(d.hasEventListener("x", self));
}

TEST(EventDispatcher, StopImmediatePropagation) {
    qdr::Ref<EventDispatcher> dRef = qdr::make<EventDispatcher>();
    EventDispatcher& d = *dRef;
    int later = 0;
    d.addEventListener("x", [](Event& e) { e.stopImmediatePropagation(); });
    d.addEventListener("x", [&](Event&) { ++later; });
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_EQ(later, 0);
}

TEST(FramePoll, RunsInOrderAndToleratesRemovalWhileRunning) {
    std::vector<int> seen;
    // The first callback needs this id before the second is registered, so it captures the
    // variable and reads it during the run.
    platform::FramePoll::Id b = 0;
    auto a = platform::FramePoll::add([&] {
        seen.push_back(1);
        platform::FramePoll::remove(b);
    });
    b = platform::FramePoll::add([&] { seen.push_back(2); });
    auto c = platform::FramePoll::add([&] { seen.push_back(3); });
    platform::FramePoll::runAll();
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
    // The callbacks are kept globally and refer to this test's locals, so they must be gone before
    // it returns; b was removed during the run.
    platform::FramePoll::remove(a);
    platform::FramePoll::remove(c);
    seen.clear();
    platform::FramePoll::runAll();
    EXPECT_TRUE(seen.empty());
}

} // namespace
