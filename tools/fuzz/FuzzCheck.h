#pragma once

// What the fuzz targets share: a contract check that stops the run with the broken rule, and a quiet trace
// channel (warnings are expected on bad input and would swamp a run).
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// Aborts with `rule` when `ok` is false: the fuzzer and the replay driver both keep the input.
inline void check(bool ok, const char* rule, const std::string& detail = {}) {
    if (!ok) {
        std::fprintf(stderr, "contract broken: %s %s\n", rule, detail.c_str());
        std::abort();
    }
}

// Silences the trace channel; returns the number of messages it took since the last call.
int takeTraces();

} // namespace fuzz
