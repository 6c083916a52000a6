#pragma once

#include <cstddef>
#include <thread>
#include <vector>

namespace platform {

// Heap memory made ready ahead for the GL driver's texture storage, so that the main thread's uploads at
// start-up write into pages already there. The software rasteriser clears each new texture's storage,
// and the first touch of fresh memory is the dearest part of an upload (a fault per page, and on a
// virtual machine the host's fault behind it). The reserve takes the bytes from the main thread's heap
// (the driver allocates there); once ready, a thread of its own touches them while the window opens (at
// the lowest priority, platform::ThreadPriority), and they go back to the heap when the reserve is
// released, so the texture allocations that follow take them. Huge pages are asked for over the heap
// from the reserve to the end of the growth that took it, which has room for what the owner allocates
// right after and for the room the heap keeps at its top; once ready, the thread faults in that top room
// first, where the driver's own allocations go while the window and its context open.
//
// To keep large blocks in the heap rather than in mappings of their own that come and go, it fixes the
// C library's mapping threshold at the largest value the library's own sliding threshold reaches (32 MiB)
// and raises the trim threshold over the reserve, for the rest of the process: large blocks of every
// thread are then reused from its heap rather than mapped anew, and freed memory stays with the process.
// Threads that have not allocated yet (the decode threads that follow it) then allocate from the main
// thread's heap too, over the growth made ready here, instead of from heaps of their own mapped fresh.
// The heap also keeps 32 MiB of room above what it hands out whenever it grows (still untouched then).
// Where the C library is not glibc the reserve does nothing.
class HeapReserve {
public:
    // Main thread. 0 bytes reserves nothing; `following` is about what the owner allocates on this thread
    // right after (made ready with the reserve).
    explicit HeapReserve(std::size_t bytes, std::size_t following = 0);
    // Main thread, after what should lie just after the reserve in the heap is allocated: starts the
    // touching thread (once).
    void ready();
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
