#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

/// An allocator whose value-initialisation leaves trivial elements as they are: a buffer that is written
/// in full right after it grows (a decoded picture, a premultiplied copy) would otherwise be zero-filled
/// first, a second pass over fresh memory. Construction with arguments (a fill colour, a copy) is as usual.
template <class T> class UninitialisedAllocator : public std::allocator<T> {
public:
    /// The same allocator for another element type.
    template <class U> struct rebind { using other = UninitialisedAllocator<U>; };
    UninitialisedAllocator() noexcept = default;
    template <class U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// 32-bit pixels, row-major; `resize` leaves new pixels unset.
using PixelBuffer = std::vector<std::uint32_t, UninitialisedAllocator<std::uint32_t>>;

} // namespace platform
