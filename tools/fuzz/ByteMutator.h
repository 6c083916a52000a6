#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

// Seeded damage to inputs, for the tests' seeded loops and the fuzz replay driver (tools/fuzz), so that one
// seed gives the same inputs wherever it is used: bytes overwritten or flipped, runs cut, copied or
// repeated, tokens the readers give meaning to inserted, numbers made extreme.
class ByteMutator {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Copied runs come from the input itself or from `seeds`, which must outlive the mutator.
    explicit ByteMutator(unsigned seed, std::span<const Bytes> seeds = {}) : _seeds(seeds), _rng(seed) {}

    // A copy of `input` damaged one to four times.
    Bytes mutated(const Bytes& input);
    // One damage of any kind.
    void mutate(Bytes& b);
    // One byte given a random value.
    void overwrite(std::uint8_t& byte) { byte = static_cast<std::uint8_t>(pick(256)); }
    // One bit of a byte flipped.
    void flipBit(std::uint8_t& byte) { byte ^= static_cast<std::uint8_t>(1u << pick(8)); }
    // Uniform in [0, n), 0 for n == 0.
    std::size_t pick(std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(_rng);
    }

private:
    std::span<const Bytes> _seeds;
    std::mt19937 _rng;
};
