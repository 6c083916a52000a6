// Fuzz target: byte-array operations driven by the input. The first bytes choose operations and their
// positions and lengths (any size_t, so the end-of-file checks meet wrapping sums); what follows is the
// array's content.
#include "platform/core/Error.h"
#include "platform/utils/ByteArray.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::size_t take(const std::uint8_t*& p, const std::uint8_t* end) {
    std::size_t v = 0;
    const std::size_t n = std::min<std::size_t>(sizeof v, static_cast<std::size_t>(end - p));
    std::memcpy(&v, p, n);
    p += n;
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t ops = std::min<std::size_t>(data[0], 16);
    const std::uint8_t* p = data + 1;
    const std::uint8_t* end = data + size;
    const std::size_t script =
        std::min<std::size_t>(ops * (1 + sizeof(std::size_t)), static_cast<std::size_t>(end - p));
    const std::uint8_t* content = p + script;
    qdr::Ref<platform::ByteArray> b = platform::ByteArray::fromBytes(std::vector<std::uint8_t>(content, end));
    qdr::Ref<platform::ByteArray> other = qdr::make<platform::ByteArray>();
    const std::uint8_t* scriptEnd = content;
    for (std::size_t i = 0; i < ops && p < scriptEnd; ++i) {
        const std::uint8_t op = *p++;
        const std::size_t value = take(p, scriptEnd);
        try {
            switch (op % 8) {
            case 0:
                b->set_position(value);
                break;
            case 1:
                b->set_length(value % (1u << 20));
                break;
            case 2:
                (void)b->readInt();
                break;
            case 3:
                (void)b->readUTF();
                break;
            case 4:
                (void)b->readUTFBytes(value);
                break;
            case 5:
                b->readBytes(*other, value % 64, value >> 8);
                break;
            case 6:
                other->writeBytes(*b, value % 64, value >> 8);
                break;
            default:
                (void)b->readDouble();
                break;
            }
        } catch (const platform::Error&) {
            // end of file and bad lengths are the expected answers
        }
    }
    return 0;
}
