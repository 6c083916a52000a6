/*
 * Produces repeatable random numbers, picks and colors from one integer state. Seeded draws go
 * through generate, which steps the state; int_, float_ and floatNormal scale the result, and the
 * coin flips, weighted picks and colors build on the first two. Some argument combinations return
 * without a draw, so the arguments, and not just the number of calls, decide where the sequence
 * stands afterwards. Setting the initial seed also restarts the current state, while setting the
 * current seed leaves the initial one alone.
 */
#include "engine/math/QdrRandom.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/math/QdrMath.h"
#include "engine/system/QdrStaticSlot.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_set>
#include <utility>

namespace {

constexpr double kModulus = 2147483647.0;
// A float draw with excludes gives up after this many attempts and returns its last draw.
constexpr int kMaxFloatAttempts = 100000;

// The platform's uniform random number in [0, 1).
// A base slot: generators made by other slots' defaults seed themselves from it.
QDR_BASE_SLOT QdrStaticSlot<std::mt19937_64> platformEngine{
    "QdrRandom::platformRandom", [] { return std::mt19937_64{std::random_device{}()}; },
    QdrStaticRegistry::Kind::BASE};

double platformRandom() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(platformEngine.value);
}

QDR_STATE_SLOT QdrStaticSlot<std::vector<double>> randomArrayFloatHelper{"QdrRandom::arrayFloatHelper"};

} // namespace

void QdrRandom::construct(std::optional<std::int32_t> seed) {
    if (seed) {
        set_initialSeed(*seed);
    } else {
        resetInitialSeed();
    }
}

const QdrClass* QdrRandom::get_qdrClass() const {
    return QdrClass::of<QdrRandom>();
}

std::vector<double>& QdrRandom::arrayFloatHelper() {
    return randomArrayFloatHelper.value;
}

// State 1 steps to 48271, then to 2330089441 % 2147483647 = 182605794. A state within range can't
// reach 0, because the modulus is prime and divides neither factor.
double QdrRandom::generate() {
    // The double step fmod(s * 48271.0, 2^31 - 1) is exact for every state (the product stays below
    // 2^47) and equals this integer one, which is several times faster than a floating-point remainder.
    _internalSeed = _internalSeed * 48271 % MODULUS;
    return static_cast<double>(_internalSeed);
}

std::int32_t QdrRandom::int_(std::int32_t min, std::int32_t max, const std::vector<std::int32_t>* excludes) {
    if (min == 0 && max == 2147483647 && excludes == nullptr) {
        return qdr::toInt32(generate());
    }
    if (min == max) {
        return min;
    }
    if (min > max) {
        std::swap(min, max);
    }
    // In 64 bits: a span of 2^31 or more would wrap in 32 and leave [min, max].
    auto range = static_cast<double>(static_cast<std::int64_t>(max) - min + 1);
    // The state stays below the modulus, so the quotient is under 1 and the floor doesn't pass
    // max. For 1 to 6 the range is 6, and a quotient of 0.5 gives floor(3 + 1) = 4.
    auto draw = [&] { return qdr::toInt32(std::floor((generate() / kModulus) * range + min)); };
    if (excludes == nullptr) {
        return draw();
    }
    // Excludes that leave nothing to draw would loop for ever (only possible with as many excludes as
    // values in the range).
    if (static_cast<double>(excludes->size()) >= range) {
        // A set drops duplicates, and the bounds check drops values that could never be drawn. For
        // 1 to 3 with excludes 1, 1, 2 only two values are blocked, so drawing goes on until 3
        // comes up.
        std::unordered_set<std::int32_t> inside;
        for (std::int32_t e : *excludes) {
            if (e >= min && e <= max) {
                inside.insert(e);
            }
        }
        if (static_cast<double>(inside.size()) >= range) {
            return min;
        }
    }
    while (true) {
        std::int32_t v = draw();
        if (std::find(excludes->begin(), excludes->end(), v) == excludes->end()) {
            return v;
        }
    }
}

double QdrRandom::float_(double min, double max, const std::vector<double>* excludes) {
    if (min == 0 && max == 1 && excludes == nullptr) {
        return generate() / kModulus;
    }
    if (min == max) {
        return min;
    }
    if (min > max) {
        // The engine's exchange by additions; the bounds may move in their last bits.
        min = min + max;
        max = min - max;
        min = min - max;
    }
    if (excludes == nullptr) {
        return min + (generate() / kModulus) * (max - min);
    }
    double range = max - min;
    double r = 0;
    for (int attempt = 0; attempt < kMaxFloatAttempts; ++attempt) {
        r = (generate() / kModulus) * range + min;
        if (std::find(excludes->begin(), excludes->end(), r) == excludes->end()) {
            break;
        }
    }
    return r;
}

double QdrRandom::floatNormal(double mean, double deviation) {
    // The spare is kept unscaled, so this call's mean and deviation apply to it, not those of the
    // call that drew the pair.
    if (_hasFloatNormalSpare) {
        _hasFloatNormalSpare = false;
        return mean + deviation * _floatNormalRho * _floatNormalRand2;
    }
    _hasFloatNormalSpare = true;
    double theta = (generate() / kModulus) * _twoPI;
    double s2 = generate();
    // The state is at least 1 and below the modulus, so the logarithm's argument lies strictly
    // between 0 and 1 and the result is finite.
    _floatNormalRho = std::sqrt(-2 * std::log(1 - s2 / kModulus));
    _floatNormalRand1 = std::cos(theta);
    _floatNormalRand2 = std::sin(theta);
    return _floatNormalRho * deviation * _floatNormalRand1 + mean;
}

bool QdrRandom::bool_(double chance) {
    // The draw lies strictly between 0 and 100: a chance of 0 is never true and one of 100 is
    // certain.
    return float_(0, 100) < chance;
}

int QdrRandom::sign(double chance) {
    return float_(0, 100) < chance ? 1 : -1;
}

std::int32_t QdrRandom::weightedPick(const std::vector<double>& weights) {
    double total = 0;
    for (double w : weights) {
        total += w;
    }
    double r = float_(0, total);
    // Each weight not above r is taken off it until one exceeds what is left. Weights 1, 3, 1 with
    // r = 3.5 leave 2.5 after the first, and 3 > 2.5 picks index 1.
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] > r) {
            return static_cast<std::int32_t>(i);
        }
        r -= weights[i];
    }
    return 0;
}

std::int32_t QdrRandom::pickIndex(std::size_t count, const std::vector<double>* weights,
                                  std::int32_t startIndex, std::optional<std::int32_t> endIndex) {
    std::vector<double> ones;
    if (weights == nullptr) {
        ones.assign(count, 1.0);
        weights = &ones;
    }
    auto last = static_cast<double>(count) - 1;
    std::int32_t end = endIndex.value_or(static_cast<std::int32_t>(count) - 1);
    std::int32_t start = qdr::toInt32(QdrMath::bound(startIndex, 0, last));
    end = qdr::toInt32(QdrMath::bound(end, 0, last));
    if (end < start) {
        std::swap(start, end);
    }
    auto weightsLast = static_cast<std::int32_t>(weights->size()) - 1;
    if (end > weightsLast) {
        end = weightsLast;
    }
    // This buffer is shared by all generators and refilled on each pick. Its positions count from
    // start, which is why start is added back: a pick of 1 in a slice starting at 2 means object
    // 3.
    std::vector<double>& slice = arrayFloatHelper();
    slice.clear();
    for (std::int32_t i = start; i <= end; ++i) {
        slice.push_back((*weights)[static_cast<std::size_t>(i)]);
    }
    return start + weightedPick(slice);
}

QdrColor QdrRandom::color(std::optional<QdrColor> min, std::optional<QdrColor> max, std::optional<int> alpha,
                          bool greyScale) {
    int lowR = min ? min->get_red() : 0;
    int lowG = min ? min->get_green() : 0;
    int lowB = min ? min->get_blue() : 0;
    int lowA = min ? min->get_alpha() : 0;
    int highR = max ? max->get_red() : 255;
    int highG = max ? max->get_green() : 255;
    int highB = max ? max->get_blue() : 255;
    int highA = max ? max->get_alpha() : 255;
    int red = int_(lowR, highR);
    int green = greyScale ? red : int_(lowG, highG);
    int blue = greyScale ? red : int_(lowB, highB);
    int a = alpha ? *alpha : int_(lowA, highA);
    QdrColor c(0);
    c.set_red(red);
    c.set_green(green);
    c.set_blue(blue);
    c.set_alpha(a);
    return c;
}

std::int32_t QdrRandom::resetInitialSeed() {
    std::int32_t r = qdr::toInt32(platformRandom() * kModulus);
    return set_initialSeed(rangeBound(r));
}

std::int32_t QdrRandom::set_initialSeed(std::int32_t value) {
    _initialSeed = set_currentSeed(rangeBound(value));
    return _initialSeed;
}

std::int32_t QdrRandom::get_currentSeed() const noexcept {
    return static_cast<std::int32_t>(_internalSeed);
}

std::int32_t QdrRandom::set_currentSeed(std::int32_t value) {
    // A state of 0 would stay 0 for ever under multiplication, and the modulus itself would become
    // 0 after one step.
    _internalSeed = rangeBound(value);
    return static_cast<std::int32_t>(_internalSeed);
}
