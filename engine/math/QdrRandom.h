#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/util/QdrColor.h"

#include <cstdint>
#include <optional>
#include <vector>

class QdrClass;

/// The engine's seeded generator: a Park-Miller multiplicative congruential generator (multiplier 48271,
/// modulus 2^31 - 1) whose whole state is one whole number in [1, 2147483646]. Every draw is fixed
/// arithmetic on successive states, so a run started from the same seed and asked the same questions in
/// the same order replays exactly. Main thread only.
class QdrRandom : public QdrRefCounted {
public:
    static constexpr double MULTIPLIER = 48271.0;
    static constexpr std::int32_t MODULUS = 2147483647;

    // Seeded when a seed is given, otherwise from the platform's random source.
    void construct(std::optional<std::int32_t> seed = std::nullopt);

    // Advances the state once and returns it.
    double generate();
    // From the smaller to the larger bound, both included. With the defaults and no excludes: the new
    // state itself. Excludes that cover the whole range give min (no draw is made).
    std::int32_t int_(std::int32_t min = 0, std::int32_t max = 2147483647,
                      const std::vector<std::int32_t>* excludes = nullptr);
    // Between the bounds. Excludes are retried a bounded number of times.
    double float_(double min = 0, double max = 1, const std::vector<double>* excludes = nullptr);
    // Box-Muller; every other call returns the waiting partner of the last pair.
    double floatNormal(double mean = 0, double deviation = 1);
    // True with probability chance %; always consumes one state.
    bool bool_(double chance = 50);
    int sign(double chance = 50);
    // An index into weights; 0 for an empty or all-zero list.
    std::int32_t weightedPick(const std::vector<double>& weights);
    // One element of objects (by weight when weights are given), between the start and end indices.
    template <class T>
    std::optional<T> getObject(const std::vector<T>& objects, const std::vector<double>* weights = nullptr,
                               std::int32_t startIndex = 0,
                               std::optional<std::int32_t> endIndex = std::nullopt);
    // Channels drawn in the order red, green, blue, alpha between the channels of the bounds.
    QdrColor color(std::optional<QdrColor> min = std::nullopt, std::optional<QdrColor> max = std::nullopt,
                   std::optional<int> alpha = std::nullopt, bool greyScale = false);

    // A fresh initial seed from the platform's random source; returns it.
    std::int32_t resetInitialSeed();
    std::int32_t get_initialSeed() const noexcept { return _initialSeed; }
    std::int32_t set_initialSeed(std::int32_t value);
    std::int32_t get_currentSeed() const noexcept;
    std::int32_t set_currentSeed(std::int32_t value);

    static std::int32_t rangeBound(std::int32_t value) noexcept {
        return value < 1 ? 1 : (value > MODULUS - 1 ? MODULUS - 1 : value);
    }
    // The weight slice the last getObject call built.
    static const std::vector<double>& get_arrayFloatHelper() { return arrayFloatHelper(); }

    const QdrClass* get_qdrClass() const override;

private:
    static std::vector<double>& arrayFloatHelper();
    // The slice of weights getObject picks from, or empty.
    std::int32_t pickIndex(std::size_t count, const std::vector<double>* weights, std::int32_t startIndex,
                           std::optional<std::int32_t> endIndex);

    std::int32_t _initialSeed = 1;
    bool _hasFloatNormalSpare = false;
    double _floatNormalRand1 = 0;
    double _floatNormalRand2 = 0;
    double _twoPI = 3.141592653589793 * 2;
    double _floatNormalRho = 0;
    // The state: a whole number in [1, 2147483646], kept as an integer (exactly the values the double
    // recurrence produces).
    std::int64_t _internalSeed = 1;
};

template <class T>
std::optional<T> QdrRandom::getObject(const std::vector<T>& objects, const std::vector<double>* weights,
                                      std::int32_t startIndex, std::optional<std::int32_t> endIndex) {
    if (objects.empty()) {
        return std::nullopt;
    }
    std::int32_t index = pickIndex(objects.size(), weights, startIndex, endIndex);
    return objects[static_cast<std::size_t>(index)];
}
