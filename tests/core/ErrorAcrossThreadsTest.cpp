#include "core/Error.h"

#include <gtest/gtest.h>

#include <barrier>
#include <csetjmp>
#include <exception>
#include <functional>
#include <string>
#include <thread>

// The program reports failures by throwing its own error types, from the main thread and from the
// loader's and decoder's threads; the web build's exceptions are the runtime's own, where a landing pad
// that did not know its thread matched only `catch (...)`. Every case runs on the main thread and on a
// second thread at the same moment.

namespace {

class LoadFailed : public qdr::Error {
public:
    using qdr::Error::Error;
};

[[noreturn]] void failLoading(const std::string& what) {
    throw LoadFailed(what);
}

constexpr int rounds = 200;

// Runs `body` `rounds` times on this thread and on another, the two starting each round together, and
// returns how many rounds each got right.
std::pair<int, int> onBothThreads(const std::function<bool(const std::string& who)>& body) {
    std::barrier start(2);
    int second = 0;
    std::thread other([&] {
        for (int i = 0; i < rounds; ++i) {
            start.arrive_and_wait();
            second += body("second") ? 1 : 0;
        }
    });
    int first = 0;
    for (int i = 0; i < rounds; ++i) {
        start.arrive_and_wait();
        first += body("main") ? 1 : 0;
    }
    other.join();
    return {first, second};
}

// Throws a LoadFailed through a frame with something to clean up: whether a handler of `Handler`
// caught it, with its message.
template <class Handler> bool caughtAs(const std::string& who) {
    try {
        std::string held = "held by the frame " + who;
        failLoading(who);
    } catch (const Handler& e) {
        return e.what() == who;
    } catch (...) {
    }
    return false;
}

bool rethrownToTheCaller(const std::string& who) {
    try {
        try {
            failLoading(who);
        } catch (const std::out_of_range&) {
            return false;
        } catch (const qdr::Error&) {
            throw;
        }
    } catch (const LoadFailed& e) {
        return e.what() == who;
    } catch (...) {
    }
    return false;
}

bool theStandardLibrarysOwn(const std::string& who) {
    try {
        return who.at(who.size() + 1) == 'x';
    } catch (const std::out_of_range&) {
        return true;
    } catch (...) {
    }
    return false;
}

struct CatchCase {
    const char* name;
    bool (*run)(const std::string& who);
};

const CatchCase catchCases[] = {
    {"its own type", caughtAs<LoadFailed>},
    {"the program's root error", caughtAs<qdr::Error>},
    {"std::runtime_error", caughtAs<std::runtime_error>},
    {"std::exception", caughtAs<std::exception>},
    {"its own type, rethrown from a base's handler", rethrownToTheCaller},
    {"std::out_of_range, the standard library's own", theStandardLibrarysOwn},
};

TEST(ErrorAcrossThreadsTest, TypedHandlersCatchOnBothThreadsAtOnce) {
    for (const CatchCase& c : catchCases) {
        const auto [first, second] = onBothThreads(c.run);
        EXPECT_EQ(first, rounds) << "caught as " << c.name << " on the main thread";
        EXPECT_EQ(second, rounds) << "caught as " << c.name << " on the second thread";
    }
}

TEST(ErrorAcrossThreadsTest, AnErrorCarriedFromAThreadIsCaughtByItsTypeOnTheOther) {
    std::exception_ptr carried;
    std::thread worker([&] {
        try {
            failLoading("the worker's");
        } catch (...) {
            carried = std::current_exception();
        }
    });
    worker.join();
    ASSERT_TRUE(carried);
    try {
        std::rethrow_exception(carried);
    } catch (const qdr::Error& e) {
        EXPECT_STREQ(e.what(), "the worker's");
        EXPECT_NE(dynamic_cast<const LoadFailed*>(&e), nullptr);
        return;
    } catch (...) {
    }
    ADD_FAILURE() << "the carried error was not caught as qdr::Error";
}

// FreeType leaves a failed glyph by longjmp, out of the frames below its setjmp.
[[gnu::noinline]] void jumpBack(std::jmp_buf& where) {
    std::longjmp(where, 7);
}

[[gnu::noinline]] int jumpBackFromBelow(std::jmp_buf& where) {
    jumpBack(where);
    return 0;
}

TEST(ErrorAcrossThreadsTest, LongjmpReturnsToItsOwnSetjmpOnBothThreadsAtOnce) {
    const auto [first, second] = onBothThreads([](const std::string&) {
        std::jmp_buf where;
        switch (setjmp(where)) {
        case 0:
            jumpBackFromBelow(where);
            return false;
        case 7:
            return true;
        default:
            return false;
        }
    });
    EXPECT_EQ(first, rounds);
    EXPECT_EQ(second, rounds);
}

} // namespace
