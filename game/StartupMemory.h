#pragma once

#include "catalogue/DefaultAssetLibrary.h"

#include <cstddef>

// The program's memory policy for its start-up and for play after it: the one place that changes how the C
// library's allocator behaves for the process, and the switch between the two ways the catalogue starts.
//
// The fast path (the default) has the catalogue decode its images ahead while the window opens, with heap
// memory made ready for their textures and huge pages asked for over it (DefaultAssetLibrary::AheadMemory).
// For that while, where the C library is glibc, blocks up to 32 MiB come from the heap rather than from
// mappings of their own (M_MMAP_THRESHOLD), threads that allocate for the first time share the main heap
// over the memory made ready there (M_ARENA_MAX 1), the heap grows once for the reserve and what follows
// it (M_TOP_PAD) and keeps what is freed (M_TRIM_THRESHOLD). Once the catalogue is ready (`end`), the huge-
// page advice over the heap the start-up grew is taken back, the trim threshold, the pad and the mapping
// threshold go to glibc's starting values (its sliding thresholds do not come back once any is set, so
// play runs on these fixed ones: a large block the heap's free room does not hold is mapped on its own and
// leaves the process when freed) and the heap's free pages go back to the system. The arena limit stays:
// glibc fixes it when a second thread first allocates. In play (`stateBegun`, `stateFrame`) the pictures
// decoded ahead that nobody took by the second state go, and every state's first frame trims the heap
// (again in the frames after it when much more is free), so that the room the old state's pictures and
// textures leave does not stay resident as holes.
//
// The middle path (QDR_STARTUP_MIDDLE=1) decodes ahead on the same pool with none of that: no reserve, no
// huge-page advice, no allocator setting, no drop and no trim. The plain path (QDR_STARTUP_PLAIN=1, which
// wins over the other) decodes every picture on demand at its first get, with none of it either.
class StartupMemory {
public:
    enum class Path { FAST, MIDDLE, PLAIN };

    // From the environment: QDR_STARTUP_PLAIN=1, else QDR_STARTUP_MIDDLE=1, else the fast path.
    static Path pathAsked();
    static const char* name(Path path);

    explicit StartupMemory(Path path);
    // Ends the start-up if nobody did.
    ~StartupMemory();
    StartupMemory(const StartupMemory&) = delete;
    StartupMemory& operator=(const StartupMemory&) = delete;

    Path path() const { return _path; }
    bool plain() const { return _path == Path::PLAIN; }
    // Main thread, once: on the fast path, starts the library's decoding ahead under the start-up's
    // settings; on the middle path, without them; on the plain path nothing.
    void decodeAhead(DefaultAssetLibrary& library);
    // Main thread, once the catalogue is ready: on the fast path, puts back what decodeAhead set, sets
    // play's mapping threshold and trims the heap (idempotent).
    void end();
    // Main thread, at the first frame drawn in each state, after `end`: at the second state, drops the
    // pictures decoded ahead that nobody took from `library` (they decode at their first get, as on the
    // plain path); at each, trims the heap. Fast path only.
    void stateBegun(DefaultAssetLibrary* library);
    // Main thread, at the frames after a state's first, up to kFramesFollowed: trims the heap again when
    // over kTrimWorth was freed in it since the last trim (the renderer lets the old state's textures go
    // as it draws). Fast path only.
    void stateFrame();

    // The frames after a state's first that stateFrame follows.
    static constexpr int kFramesFollowed = 60;
    // Heap bytes freed since the last trim that are worth one in those frames.
    static constexpr std::size_t kTrimWorth = std::size_t{4} << 20;
    // glibc's starting mapping threshold, set for play: a block from it up that the heap's free room does
    // not hold has a mapping of its own.
    static constexpr std::size_t kPlayMappingThreshold = std::size_t{128} << 10;

private:
    void grow(std::size_t room);
    void trim();

    Path _path = Path::FAST;
    bool _started = false;
    // `end` has run: play's steps follow.
    bool _ended = false;
    // The states begun since.
    int _states = 0;
    // The heap's free bytes just after the last trim.
    std::size_t _freeAfterTrim = 0;
    // The heap's end when the start-up began: its huge-page advice lies past it.
    void* _heapFrom = nullptr;
};
