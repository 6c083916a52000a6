#include "core/QdrSlab.h"

#include "core/Error.h"
#include "core/QdrAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Chunks stop doubling here.
constexpr std::size_t kLargestChunk = std::size_t{8} << 20;

// Rounded up to the alignment, which is at least a pointer's (a free block holds one).
std::size_t roundedBlock(std::size_t size, std::size_t alignment, std::size_t minimum) {
    alignment = std::max(alignment, alignof(void*));
    return (std::max(size, minimum) + alignment - 1) / alignment * alignment;
}

// A thread-local byte's address names the calling thread without a call into the thread library.
const void* currentThread() noexcept {
    static thread_local const char marker = 0;
    return &marker;
}

} // namespace

QdrSlab::QdrSlab(std::size_t objectSize, std::size_t alignment, std::size_t blocksPerChunk)
    : _objectSize(objectSize), _alignment(std::max(alignment, alignof(void*))),
      _blockSize(roundedBlock(objectSize, alignment, sizeof(FreeBlock))),
      _chunkBlocks(std::max<std::size_t>(blocksPerChunk, 1)),
      _largestChunkBlocks(std::max(_chunkBlocks, kLargestChunk / _blockSize)), _owner(currentThread()) {
    // The caller's (a class's alignas), so it holds in every build.
    if (alignment == 0 || (alignment & (alignment - 1)) != 0 ||
        alignment > std::max(alignof(std::max_align_t), qdr::kCacheLine)) {
        throw qdr::Error("QdrSlab: the alignment must be a power of two no larger than a cache line");
    }
}

void QdrSlab::checkAllocatingThread() const {
    if (currentThread() != _owner) [[unlikely]] {
        throw qdr::Error("QdrSlab: allocated from a thread other than its own");
    }
}

void QdrSlab::checkFreeingThread() const noexcept {
    if (currentThread() != _owner) [[unlikely]] {
        // A free cannot throw (a delete's noexcept would end the program anyway): say why, then stop.
        std::fputs("QdrSlab: freed from a thread other than its own\n", stderr);
        std::fflush(stderr);
        std::abort();
    }
}

void* QdrSlab::allocate() {
    checkAllocatingThread();
    return takeBlock();
}

void QdrSlab::deallocate(void* block) noexcept {
    if (block) {
        checkFreeingThread();
        freeBlock(block);
    }
}

void* QdrSlab::allocate(std::size_t size) {
    checkAllocatingThread();
    if (kPools && size == _objectSize) {
        return takeBlock();
    }
    return ::operator new(size);
}

void QdrSlab::deallocate(void* block, std::size_t size) noexcept {
    if (!block) {
        return;
    }
    checkFreeingThread();
    if (kPools && size == _objectSize) {
        freeBlock(block);
        return;
    }
    ::operator delete(block, size);
}

void* QdrSlab::takeBlock() {
    if (_free) {
        FreeBlock* block = _free;
        _free = block->next;
        return block;
    }
    if (_next == _end) {
        // Not zero-filled: every block is constructed over before it is read. On a line whatever the block
        // alignment, so that the lines the blocks share fall the same way in every run.
        const std::size_t bytes = _chunkBlocks * _blockSize;
        const std::size_t chunkAlignment = std::max(_alignment, qdr::kCacheLine);
        std::unique_ptr<std::byte[], ChunkDelete> chunk(
            static_cast<std::byte*>(::operator new[](bytes, std::align_val_t{chunkAlignment})),
            ChunkDelete{chunkAlignment});
        std::byte* start = chunk.get();
        _chunks.push_back(std::move(chunk));
        _next = start;
        _end = start + bytes;
        _chunkBlocks = std::min(_chunkBlocks * 2, _largestChunkBlocks);
    }
    std::byte* block = _next;
    _next += _blockSize;
    return block;
}

void QdrSlab::freeBlock(void* block) noexcept {
    if constexpr (qdr::assertsEnabled && kPools) {
        std::memset(block, kFreedByte, _blockSize);
    }
    _free = ::new (block) FreeBlock{_free};
}
