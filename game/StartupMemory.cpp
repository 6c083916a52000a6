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
// The largest value glibc's own sliding mapping threshold reaches: the start-up's blocks stay in the heap.
constexpr int kMappingThreshold = 32 << 20;
// glibc's starting values for the trim threshold and the pad (its sliding thresholds do not come back once
// any of them is set).
constexpr int kDefaultTrimThreshold = 128 << 10;
constexpr int kDefaultTopPad = 128 << 10;
constexpr std::size_t kLargestSetting = std::size_t{1} << 30;

// The bytes free in the heap (those trimmed already too).
std::size_t heapFreeBytes() {
#if __GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33)
    return mallinfo2().fordblks;
#else
    return 0;
#endif
}
#endif

} // namespace

namespace {

bool asked(const char* variable) {
    const char* value = std::getenv(variable);
    return value && std::strcmp(value, "1") == 0;
}

} // namespace

StartupMemory::Path StartupMemory::pathAsked() {
    if (asked("QDR_STARTUP_PLAIN")) {
        return Path::PLAIN;
    }
    return asked("QDR_STARTUP_MIDDLE") ? Path::MIDDLE : Path::FAST;
}

const char* StartupMemory::name(Path path) {
    switch (path) {
    case Path::MIDDLE:
        return "middle";
    case Path::PLAIN:
        return "plain";
    case Path::FAST:
        break;
    }
    return "fast";
}

StartupMemory::StartupMemory(Path path) : _path(path) {}

StartupMemory::~StartupMemory() {
    end();
}

void StartupMemory::decodeAhead(DefaultAssetLibrary& library) {
    if (_path == Path::PLAIN || _started || _ended) {
        return;
    }
    if (_path == Path::MIDDLE) {
        library.decodeImagesAhead();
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
    _ended = true;
    platform::HeapReserve::adviseSmallPages(_heapFrom);
#if defined(__GLIBC__)
    // A block of play from glibc's starting threshold up that the heap's free room does not hold gets a
    // mapping of its own again, which its free gives back at once (under the start-up's 32 MiB the heap
    // would grow for it, and what it left when freed would stay resident as a hole).
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kPlayMappingThreshold));
    mallopt(M_TOP_PAD, kDefaultTopPad);
    mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
#endif
    trim();
}

void StartupMemory::stateBegun(DefaultAssetLibrary* library) {
    if (!_ended) {
        return;
    }
    ++_states;
    // The intro's pictures and the first play state's are taken by the second state's first frame.
    if (_states == 2 && library) {
        library->dropImagesAhead();
    }
    // The new state's pictures take room the heap had free and the old state's leave other room: the free
    // bytes may not grow while what is free is resident again, so every state's first frame trims.
    trim();
}

void StartupMemory::stateFrame() {
#if defined(__GLIBC__)
    if (_ended && heapFreeBytes() >= _freeAfterTrim + kTrimWorth) {
        trim();
    }
#endif
}

void StartupMemory::trim() {
#if defined(__GLIBC__)
    // The free pages inside the heap go back too (and the huge pages over them split), not only its top.
    malloc_trim(0);
    _freeAfterTrim = heapFreeBytes();
#endif
}
