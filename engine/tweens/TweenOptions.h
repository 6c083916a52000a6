#pragma once

#include <cstdint>
#include <functional>
#include <optional>

class QdrTween;

namespace qdr {

/// The optional settings every tween factory takes. A missing type reads as ONESHOT, missing delays as 0,
/// empty callbacks and ease as none.
struct TweenOptions {
    using Callback = std::function<void(QdrTween&)>;
    using Ease = std::function<double(double)>;

    std::optional<std::int32_t> type;
    Ease ease;
    Callback onStart;
    Callback onUpdate;
    Callback onComplete;
    std::optional<double> startDelay;
    std::optional<double> loopDelay;
};

} // namespace qdr
