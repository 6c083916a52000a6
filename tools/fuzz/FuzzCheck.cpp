/*
 * Counts trace messages instead of printing them; the handler is installed by the first
 * takeTraces() call, so earlier messages are not counted.
 */
#include "tools/fuzz/FuzzCheck.h"

#include "platform/core/Trace.h"

namespace fuzz {

namespace {

int traces = 0;

} // namespace

int takeTraces() {
    static const bool quiet = [] {
        platform::Trace::set_function([](const std::string&, const platform::PosInfos&) { ++traces; });
        return true;
    }();
    (void)quiet;
    const int n = traces;
    traces = 0;
    return n;
}

} // namespace fuzz
