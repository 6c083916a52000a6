#pragma once

#include "catalogue/DefaultAssetLibrary.h"

#include <cstddef>

// The program's memory policy for its start-up: the one place that changes how the C library's allocator
// behaves for the process, and the switch between the two ways the catalogue starts.
//
// The fast path (the default) has the catalogue decode its images ahead while the window opens, with heap
// memory made ready for their textures and huge pages asked for over it (DefaultAssetLibrary::AheadMemory).
// For that while, where the C library is glibc, blocks up to 32 MiB come from the heap rather than from
// mappings of their own (M_MMAP_THRESHOLD), threads that allocate for the first time share the main heap
// over the memory made ready there (M_ARENA_MAX 1), the heap grows once for the reserve and what follows
// it (M_TOP_PAD) and keeps what is freed (M_TRIM_THRESHOLD). Once the catalogue is ready (`end`), the trim
// threshold and the pad go back to glibc's starting values, the huge-page advice over the heap the
// start-up grew is taken back and the heap's free pages go back to the system. Two settings stay: the
// mapping threshold, where glibc's sliding one would rise to once large blocks are freed (pictures decoded
// in play then reuse the room of those the game dropped, rather than new mappings), and the arena limit,
// which glibc fixes when a second thread first allocates (one heap for all threads is also the leaner one).
//
// The plain path (QDR_STARTUP_PLAIN=1 in the environment) decodes every picture on demand at its first
// get, with no reserve, no huge-page advice and no allocator setting.
class StartupMemory {
public:
    // QDR_STARTUP_PLAIN is "1".
    static bool plainAsked();

    explicit StartupMemory(bool plain);
    // Ends the start-up if nobody did.
    ~StartupMemory();
    StartupMemory(const StartupMemory&) = delete;
    StartupMemory& operator=(const StartupMemory&) = delete;

    bool plain() const { return _plain; }
    // Main thread, once: on the fast path, starts the library's decoding ahead under the start-up's
    // settings; on the plain path nothing.
    void decodeAhead(DefaultAssetLibrary& library);
    // Main thread, once the catalogue is ready: puts back what decodeAhead set (idempotent).
    void end();

private:
    void grow(std::size_t room);

    bool _plain = false;
    bool _started = false;
    // The heap's end when the start-up began: its huge-page advice lies past it.
    void* _heapFrom = nullptr;
};
