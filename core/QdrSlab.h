#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// Blocks of one size carved from large chunks, in the order they are asked for; a freed block is the next
// one handed out. Objects made one after another then lie next to each other (no allocator header between
// them), so a walk over many of them reads consecutive memory. Chunks are kept until the slab goes.
// Locked: objects may be made and freed on any thread.
class QdrSlab {
public:
    // Blocks of `blockSize` bytes rounded up to `alignment` (a power of two, at most that of any object),
    // `blocksPerChunk` to a chunk.
    QdrSlab(std::size_t blockSize, std::size_t alignment, std::size_t blocksPerChunk = 1024);
    QdrSlab(const QdrSlab&) = delete;
    QdrSlab& operator=(const QdrSlab&) = delete;

    std::size_t get_blockSize() const noexcept { return _blockSize; }
    void* allocate();
    void deallocate(void* block) noexcept;

private:
    struct FreeBlock {
        FreeBlock* next;
    };

    std::size_t _blockSize;
    std::size_t _chunkBytes;
    std::mutex _mutex;
    FreeBlock* _free = nullptr;
    std::byte* _next = nullptr;
    std::byte* _end = nullptr;
    std::vector<std::unique_ptr<std::byte[]>> _chunks;
};
