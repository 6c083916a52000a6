#include "core/QdrSlab.h"

#include "core/QdrAssert.h"

#include <algorithm>

namespace {

// Rounded up to the alignment, which is at least a pointer's (a free block holds one).
std::size_t roundedBlock(std::size_t size, std::size_t alignment, std::size_t minimum) {
    alignment = std::max(alignment, alignof(void*));
    return (std::max(size, minimum) + alignment - 1) / alignment * alignment;
}

} // namespace

QdrSlab::QdrSlab(std::size_t blockSize, std::size_t alignment, std::size_t blocksPerChunk)
    : _blockSize(roundedBlock(blockSize, alignment, sizeof(FreeBlock))),
      _chunkBytes(_blockSize * std::max<std::size_t>(blocksPerChunk, 1)) {
    QDR_ASSERT(alignment > 0 && (alignment & (alignment - 1)) == 0 && alignment <= alignof(std::max_align_t),
               "QdrSlab: the alignment must be a power of two no larger than any object's");
}

void* QdrSlab::allocate() {
    const std::lock_guard lock(_mutex);
    if (_free) {
        FreeBlock* block = _free;
        _free = block->next;
        return block;
    }
    if (_next == _end) {
        // Not zero-filled: every block is constructed over before it is read.
        _chunks.push_back(std::make_unique_for_overwrite<std::byte[]>(_chunkBytes));
        _next = _chunks.back().get();
        _end = _next + _chunkBytes;
    }
    std::byte* block = _next;
    _next += _blockSize;
    return block;
}

void QdrSlab::deallocate(void* block) noexcept {
    if (!block) {
        return;
    }
    const std::lock_guard lock(_mutex);
    _free = ::new (block) FreeBlock{_free};
}
