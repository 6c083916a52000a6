#pragma once

#include <cstddef>
#include <cstdint>

// Cache hints: ask for memory ahead of its use. A hint never faults and never changes what a program
// computes, whatever the address, so a walk may name objects it has not checked yet.
namespace qdr {

inline constexpr std::size_t kCacheLine = 64;

inline void prefetch(const void* p) noexcept {
    __builtin_prefetch(p, 0);
}

// For memory about to be written: the line comes in owned, without a second trip when the write lands.
inline void prefetchForWrite(const void* p) noexcept {
    __builtin_prefetch(p, 1);
}

// Every line of [begin, end).
inline void prefetchRange(const void* begin, const void* end) noexcept {
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end);
    for (std::uintptr_t line = reinterpret_cast<std::uintptr_t>(begin) & ~(kCacheLine - 1); line < last;
         line += kCacheLine) {
        __builtin_prefetch(reinterpret_cast<const void*>(line), 0);
    }
}

// Every line of the object (none for null); `write` when it is about to be written.
template <class T> void prefetchObject(const T* object, bool write = false) noexcept {
    if (!object) {
        return;
    }
    const auto* begin = reinterpret_cast<const unsigned char*>(object);
    if (write) {
        prefetchForWrite(begin);
        prefetchForWrite(begin + sizeof(T) - 1);
    } else {
        prefetchRange(begin, begin + sizeof(T));
    }
}

} // namespace qdr
