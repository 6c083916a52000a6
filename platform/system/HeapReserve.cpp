#include "platform/system/HeapReserve.h"

#include "platform/display/StbImage.h"
#include "platform/system/ThreadPriority.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stop_token>
#include <system_error>

#if defined(__GLIBC__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

constexpr std::size_t kPage = 4096;
// How much it touches between two looks at whether to stop: one huge page.
constexpr std::size_t kStep = std::size_t{2} << 20;
// More than the reserve and what follows it could span: past that the blocks are not in that heap.
constexpr std::size_t kLargestSpan = std::size_t{2} << 30;

#if defined(__GLIBC__)
// The bytes from p to the heap's end, when p lies in the heap the program break bounds (it grows that way
// unless the system refused once); 0 otherwise.
std::size_t heapFrom(const void* p) {
    const auto* brk = static_cast<const unsigned char*>(sbrk(0));
    const auto* at = static_cast<const unsigned char*>(p);
    if (brk == reinterpret_cast<const unsigned char*>(-1) || brk <= at ||
        static_cast<std::size_t>(brk - at) > kLargestSpan) {
        return 0;
    }
    return static_cast<std::size_t>(brk - at);
}
#endif

} // namespace

HeapReserve::HeapReserve(std::size_t bytes, std::size_t following)
    : HeapReserve(bytes, following, Options{}) {}

HeapReserve::HeapReserve(std::size_t bytes, std::size_t following, const Options& options) {
#if defined(__GLIBC__)
    if (bytes == 0) {
        return;
    }
    const std::size_t blocks = (bytes + kBlockBytes - 1) / kBlockBytes;
    following = std::min(following, std::size_t{1} << 30);
    if (options.growth) {
        options.growth((blocks - 1) * kBlockBytes + following + kTopRoom);
    }
    _blocks.reserve(blocks);
    for (std::size_t i = 0; i < blocks; ++i) {
        // The C heap itself is what is made ready here, hence malloc rather than an allocator of ours.
        void* block = std::malloc(kBlockBytes); // NOLINT(cppcoreguidelines-no-malloc)
        if (!block) {
            break;
        }
        if (options.hugePages) {
            qdrAdviseHugePages(block, i == 0 ? std::max(kBlockBytes, heapFrom(block)) : kBlockBytes);
        }
        _blocks.push_back(block);
    }
    if (options.growth) {
        options.growth(0);
    }
#else
    (void)bytes;
    (void)following;
    (void)options;
#endif
}

void* HeapReserve::heapEnd() {
#if defined(__GLIBC__)
    void* end = sbrk(0);
    return end == reinterpret_cast<void*>(-1) ? nullptr : end;
#else
    return nullptr;
#endif
}

void HeapReserve::adviseSmallPages(void* from) {
    auto* begin = static_cast<unsigned char*>(from);
    auto* end = static_cast<unsigned char*>(heapEnd());
    if (begin && end > begin) {
        qdrAdviseNoHugePages(begin, static_cast<std::size_t>(end - begin));
    }
}

void HeapReserve::ready() {
#if defined(__GLIBC__)
    if (_blocks.empty() || _toucher.joinable()) {
        return;
    }
    auto* first = static_cast<unsigned char*>(_blocks.front());
    const std::size_t span = heapFrom(first);
    unsigned char* end = first + span;
    // Nothing at the top when the heap's end is not known.
    auto* top = span == 0
                    ? end
                    : reinterpret_cast<unsigned char*>(
                          reinterpret_cast<std::uintptr_t>(end - std::min(kTopRoom, span)) & ~(kPage - 1));
    try {
        _toucher = std::jthread([blocks = _blocks, top, end](const std::stop_token& stop) {
            ThreadPriority::lowerCurrent();
            // At the lowest priority on a busy machine this may still run when the uploads begin: they
            // should not wait for it. The room at the heap's top first: the driver allocates there
            // meanwhile, so its pages are faulted in without changing what they hold.
#if defined(MADV_POPULATE_WRITE)
            for (unsigned char* at = top; at < end; at += kStep) {
                if (stop.stop_requested() ||
                    madvise(at, std::min<std::size_t>(kStep, static_cast<std::size_t>(end - at)),
                            MADV_POPULATE_WRITE) != 0) {
                    break;
                }
            }
#endif
            for (void* block : blocks) {
                auto* memory = static_cast<volatile unsigned char*>(block);
                for (std::size_t at = 0; at < kBlockBytes; at += kPage) {
                    if (at % kStep == 0 && stop.stop_requested()) {
                        return;
                    }
                    memory[at] = 0;
                }
            }
        });
    } catch (const std::system_error&) {
        // No thread: the memory still goes back to the heap, to be touched by its first user.
    }
#endif
}

HeapReserve::~HeapReserve() {
    if (_toucher.joinable()) {
        _toucher.request_stop();
        _toucher.join();
    }
    for (void* block : _blocks) {
        std::free(block); // NOLINT(cppcoreguidelines-no-malloc)
    }
}

} // namespace platform
