// Fuzz target: the beat-list reader. Whatever the text, the beats it keeps are the first fields of its
// lines, each a time (a number, never NaN) more than one second after the one kept before it, the first
// after one second.
#include "game/MainState.h"
#include "tools/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> beats = MainState::readBeats(text);
    double last = 0.0;
    for (const std::string& field : beats) {
        fuzz::check(field.find_first_of("\t\r\n") == std::string::npos, "a beat is one field of one line",
                    field);
        fuzz::check(text.find(field) != std::string_view::npos, "a beat is a field of the text", field);
        const double t = MainState::beatTime(field);
        fuzz::check(!std::isnan(t), "a kept beat has a time", field);
        fuzz::check(t > last + 1.0, "kept beats are more than a second apart", field);
        last = t;
    }
    return 0;
}
