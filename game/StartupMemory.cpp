#include "game/StartupMemory.h"

#include "platform/system/HeapReserve.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__)
// The largest value glibc's own sliding mapping threshold reaches.
constexpr int kMappingThreshold = 32 << 20;
// glibc's starting values for the trim threshold and the pad (its sliding thresholds do not come back once
// any of them is set).
constexpr int kDefaultTrimThreshold = 128 << 10;
constexpr int kDefaultTopPad = 128 << 10;
constexpr std::size_t kLargestSetting = std::size_t{1} << 30;
#endif

} // namespace

bool StartupMemory::plainAsked() {
    const char* value = std::getenv("QDR_STARTUP_PLAIN");
    return value && std::strcmp(value, "1") == 0;
}

StartupMemory::StartupMemory(bool plain) : _plain(plain) {}

StartupMemory::~StartupMemory() {
    end();
}

void StartupMemory::decodeAhead(DefaultAssetLibrary& library) {
    if (_plain || _started) {
        return;
    }
    _started = true;
    _heapFrom = platform::HeapReserve::heapEnd();
    DefaultAssetLibrary::AheadMemory memory;
    memory.reserve = true;
    memory.hugePages = true;
    memory.heapGrowth = [this](std::size_t room) { grow(room); };
    library.decodeImagesAhead(memory);
}

void StartupMemory::grow(std::size_t room) {
#if defined(__GLIBC__)
    if (room == 0) {
        // The blocks are taken: later growths keep the reserve's room at the top.
        mallopt(M_TOP_PAD, static_cast<int>(platform::HeapReserve::kTopRoom));
        return;
    }
    mallopt(M_MMAP_THRESHOLD, kMappingThreshold);
    mallopt(M_ARENA_MAX, 1);
    // Over the first block, the growth and the room the driver takes meanwhile: nothing goes back to the
    // system while the start-up may still reuse it.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min(room + platform::HeapReserve::kBlockBytes +
                                                            3 * platform::HeapReserve::kTopRoom,
                                                        kLargestSetting)));
    mallopt(M_TOP_PAD, static_cast<int>(std::min(room, kLargestSetting)));
#else
    (void)room;
#endif
}

void StartupMemory::end() {
    if (!_started) {
        return;
    }
    _started = false;
    platform::HeapReserve::adviseSmallPages(_heapFrom);
#if defined(__GLIBC__)
    // The mapping threshold stays where glibc's sliding one goes once large blocks are freed: the pictures
    // the game decodes anew in play then take the room of those it dropped, which the start-up left in the
    // heap, rather than mappings of their own beside it.
    mallopt(M_TOP_PAD, kDefaultTopPad);
    mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
    malloc_trim(0);
#endif
}
