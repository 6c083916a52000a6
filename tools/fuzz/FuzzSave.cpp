// Fuzz target: save-slot files as the store reads them back.
#include "platform/core/Trace.h"
#include "platform/net/SharedObject.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

// The parsed record is thrown away: any bytes are acceptable input, and the run fails only if
// parsing crashes or lets an exception escape. The trace handler is set once and drops every
// message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        platform::Trace::set_function([](const std::string&, const platform::PosInfos&) {});
        return true;
    }();
    (void)quiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)platform::SharedObject::parseRecord(bytes, "fuzzed slot");
    return 0;
}
