#pragma once

#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace platform {

// Heap memory made ready ahead for the GL driver's texture storage, so that the main thread's uploads at
// start-up write into pages already there. The software rasteriser clears each new texture's storage,
// and the first touch of fresh memory is the dearest part of an upload (a fault per page, and on a
// virtual machine the host's fault behind it). The reserve takes the bytes from the main thread's heap
// (the driver allocates there); once ready, a thread of its own touches them while the window opens (at
// the lowest priority, platform::ThreadPriority), and they go back to the heap when the reserve is
// released, so the texture allocations that follow take them. Once ready, the thread faults in the room
// at the heap's top first (kTopRoom), where the driver's own allocations go while the window and its
// context open.
//
// It changes no setting of the C library's allocator: that is the program's choice. It serves as meant
// only where the program has blocks of kBlockBytes come from the heap (not from mappings of their own)
// and the heap keep kTopRoom above what it hands out, and its growth hook lets the program have the heap
// grow once for the blocks, what follows them and that room. With huge pages asked for, the advice covers
// the heap from the reserve to the end of that growth, before anything there is written (a page written
// first keeps its 2 MiB to small pages). Where the C library is not glibc the reserve does nothing.
class HeapReserve {
public:
    // Called just before the blocks are taken with the bytes the heap's growth for the first one should
    // take beyond it (the other blocks, `following` and kTopRoom), then with 0 once they are taken.
    using Growth = std::function<void(std::size_t room)>;
    struct Options {
        bool hugePages = false;
        Growth growth;
    };

    // Main thread. 0 bytes reserves nothing; `following` is about what the owner allocates on this thread
    // right after (made ready with the reserve).
    explicit HeapReserve(std::size_t bytes, std::size_t following = 0);
    HeapReserve(std::size_t bytes, std::size_t following, const Options& options);
    // Main thread, after what should lie just after the reserve in the heap is allocated: starts the
    // touching thread (once).
    void ready();
    // Stops the touching thread (what it has not reached yet is left to the memory's first user), waits
    // for it and gives the memory back to the heap.
    ~HeapReserve();
    HeapReserve(const HeapReserve&) = delete;
    HeapReserve& operator=(const HeapReserve&) = delete;

    std::size_t bytes() const { return _blocks.size() * kBlockBytes; }

    // The heap's end (the program break), where the C library's heap grows that way; null elsewhere.
    static void* heapEnd();
    // Takes back the huge-page advice over the heap from `from` (a heapEnd() read earlier) to its end: what
    // is freed there goes back to the system page by page, and is not gathered into huge pages again.
    static void adviseSmallPages(void* from);

    static constexpr std::size_t kBlockBytes = std::size_t{16} << 20;
    static constexpr std::size_t kTopRoom = std::size_t{32} << 20;

private:
    std::vector<void*> _blocks;
    std::jthread _toucher;
};

} // namespace platform
