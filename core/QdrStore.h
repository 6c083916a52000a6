#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

// Writes that leave memory alone when it already holds the value. A field rewritten with its own value every
// step (a position that does not move, a velocity without acceleration) then keeps its cache line clean, and
// a walk over many objects has fewer lines to write back. Doubles are compared bit for bit, so a write of
// -0.0 over 0.0 (or of one NaN over another) still lands: what is stored is always exactly the value given.
namespace qdr {

template <class T> inline void store(T& slot, T value) noexcept {
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (std::is_same_v<T, double>) {
        if (std::bit_cast<std::uint64_t>(slot) != std::bit_cast<std::uint64_t>(value)) {
            slot = value;
        }
    } else {
        if (slot != value) {
            slot = value;
        }
    }
}

} // namespace qdr
