#pragma once

#include "core/QdrPrefetch.h"

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

// 1 where AddressSanitizer instruments this build (GCC's macro, clang's feature test).
#if defined(__SANITIZE_ADDRESS__)
#define QDR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QDR_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef QDR_ADDRESS_SANITIZER
#define QDR_ADDRESS_SANITIZER 0
#endif

/// Blocks of one size carved from large chunks, in the order they are asked for; a freed block is the next
/// one handed out. Objects made one after another then lie next to each other (no allocator header between
/// them), and apart from objects of other classes, so a walk over many of them reads consecutive memory.
/// Each chunk holds twice the blocks of the one before, up to 8 MiB, so that many objects of a class lie in a
/// few long runs (a walk over them streams across fewer breaks). Chunks are kept until the slab goes.
/// Not locked: the pooled classes are the engine's, which lives on the main thread (no loader or decode
/// thread makes one), so a slab is used on the thread that made it alone. Every call checks that, in every
/// build and whether or not the slab pools (one compare): another thread's allocation throws qdr::Error,
/// and its free, which cannot throw, prints the mistake on standard error and aborts.
///
/// A class allocates from its own slab through class-specific operators that call `allocate(size)` and
/// `deallocate(block, size)` on `QdrSlab::of<Class>()`.
class QdrSlab {
public:
    // Blocks of `objectSize` bytes rounded up to `alignment` (a power of two: at most that of any object, or
    // a cache line), `blocksPerChunk` to the first chunk. Chunks start on a cache line (or the alignment,
    // when larger), so every block starts on the alignment and blocks share lines the same way in every run.
    QdrSlab(std::size_t objectSize, std::size_t alignment, std::size_t blocksPerChunk = 1024);
    QdrSlab(const QdrSlab&) = delete;
    QdrSlab& operator=(const QdrSlab&) = delete;

    // The slab of T's objects: made on first use and never destroyed, since objects held by other statics
    // are freed during exit, after the slab would otherwise be gone. `Alignment` above T's own starts every
    // object on that boundary (a cache line), so the lines an object's hot fields take are the same for all.
    template <class T, std::size_t Alignment = alignof(T)> static QdrSlab& of() {
        alignas(QdrSlab) static std::byte storage[sizeof(QdrSlab)];
        static QdrSlab* const slab = ::new (storage) QdrSlab(sizeof(T), Alignment);
        return *slab;
    }

    // Whether allocate(size) hands out blocks of the slab: not under AddressSanitizer, which then sees each
    // object's use after free and leaks in the ordinary heap.
    static constexpr bool kPools = !QDR_ADDRESS_SANITIZER;
    // The byte a freed block is filled with (past its free-list link) where QDR_ASSERT is on and the slab
    // pools: a use after free then reads garbage (a vtable pointer that faults) instead of a plausible
    // object, or the next object's fields.
    static constexpr unsigned char kFreedByte = 0xDB;

    std::size_t get_blockSize() const noexcept { return _blockSize; }
    // Both check the calling thread (see above); freeing null does nothing on any thread.
    void* allocate();
    void deallocate(void* block) noexcept;

    // For a class's own operator new and delete: a block for an object of the slab's object size, the
    // ordinary heap for any other size (a subclass with fields of its own), and for every size where the
    // slab does not pool.
    void* allocate(std::size_t size);
    void deallocate(void* block, std::size_t size) noexcept;

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct ChunkDelete {
        std::size_t alignment;
        void operator()(std::byte* chunk) const noexcept {
            ::operator delete[](chunk, std::align_val_t{alignment});
        }
    };

    void checkAllocatingThread() const;
    void checkFreeingThread() const noexcept;
    void* takeBlock();
    void freeBlock(void* block) noexcept;

    std::size_t _objectSize;
    std::size_t _alignment;
    std::size_t _blockSize;
    // The next chunk's blocks, and the most a chunk takes.
    std::size_t _chunkBlocks;
    std::size_t _largestChunkBlocks;
    // The thread that made the slab, as the address of a thread-local byte.
    const void* _owner;
    FreeBlock* _free = nullptr;
    std::byte* _next = nullptr;
    std::byte* _end = nullptr;
    std::vector<std::unique_ptr<std::byte[], ChunkDelete>> _chunks;
};
