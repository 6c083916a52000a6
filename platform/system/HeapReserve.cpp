#include "platform/system/HeapReserve.h"

#include "platform/system/ThreadPriority.h"

#include <algorithm>
#include <cstdlib>
#include <stop_token>
#include <system_error>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Asks for transparent huge pages for the whole 2 MiB pages inside a buffer not yet touched (StbImage.c).
extern "C" void qdrAdviseHugePages(void* p, std::size_t bytes);

namespace platform {

namespace {

constexpr int kMappingThreshold = 32 << 20;
constexpr std::size_t kPage = 4096;
// How much it touches between two looks at whether to stop: one huge page.
constexpr std::size_t kStep = std::size_t{2} << 20;

} // namespace

HeapReserve::HeapReserve(std::size_t bytes) {
#if defined(__GLIBC__)
    if (bytes == 0) {
        return;
    }
    const std::size_t blocks = (bytes + kBlockBytes - 1) / kBlockBytes;
    mallopt(M_MMAP_THRESHOLD, kMappingThreshold);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<std::size_t>(
                                  blocks * kBlockBytes + 2 * kMappingThreshold, std::size_t{1} << 30)));
    _blocks.reserve(blocks);
    for (std::size_t i = 0; i < blocks; ++i) {
        // The C heap itself is what is made ready here, hence malloc rather than an allocator of ours.
        void* block = std::malloc(kBlockBytes); // NOLINT(cppcoreguidelines-no-malloc)
        if (!block) {
            break;
        }
        qdrAdviseHugePages(block, kBlockBytes);
        _blocks.push_back(block);
    }
    try {
        _toucher = std::jthread([blocks = _blocks](const std::stop_token& stop) {
            ThreadPriority::lowerCurrent();
            // At the lowest priority on a busy machine this may still run when the uploads begin: they
            // should not wait for it.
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
#else
    (void)bytes;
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
