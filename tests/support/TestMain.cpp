#include "core/QdrAssert.h"

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    // Number formatting must not depend on the machine's locale.
    std::setlocale(LC_ALL, "C");
    // A broken internal check fails the test that broke it, and tests can show that a check fires.
    qdr::setAssertHandler(&qdr::throwingAssertHandler);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
