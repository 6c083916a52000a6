#pragma once

#include <cstddef>
#include <thread>
#include <vector>

namespace platform {

// Heap memory made ready ahead for the GL driver's texture storage, so that the main thread's uploads at
// start-up write into pages already there. The software rasteriser clears each new texture's storage,
// and the first touch of fresh memory is the dearest part of an upload (a fault per page, and on a
// virtual machine the host's fault behind it). The reserve takes the bytes from the main thread's heap
// (the driver allocates there), has a thread of its own touch them while the window opens (at the lowest
// priority, platform::ThreadPriority), and gives them back to the heap when released, so the texture
// allocations that follow take them.
//
// To keep large blocks in the heap rather than in mappings of their own that come and go, it fixes the
// C library's mapping threshold at the largest value the library's own sliding threshold reaches (32 MiB)
// and raises the trim threshold over the reserve, for the rest of the process: large blocks of every
// thread are then reused from its heap rather than mapped anew, and freed memory stays with the process.
// Where the C library is not glibc the reserve does nothing.
class HeapReserve {
public:
    // Main thread. 0 bytes reserves nothing.
    explicit HeapReserve(std::size_t bytes);
    // Stops the touching thread (what it has not reached yet is left to the memory's first user), waits
    // for it and gives the memory back to the heap.
    ~HeapReserve();
    HeapReserve(const HeapReserve&) = delete;
    HeapReserve& operator=(const HeapReserve&) = delete;

    std::size_t bytes() const { return _blocks.size() * kBlockBytes; }

    // Blocks stay under the mapping threshold, so they come from the heap.
    static constexpr std::size_t kBlockBytes = std::size_t{16} << 20;

private:
    std::vector<void*> _blocks;
    std::jthread _toucher;
};

} // namespace platform
