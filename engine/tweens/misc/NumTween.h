#pragma once

#include "engine/tweens/QdrTween.h"

#include <functional>

namespace qdr {

/// Moves a bare number from a start to an end value and hands it to a callback after every update.
class NumTween : public QdrTween {
public:
    using TweenFunction = std::function<void(double)>;

    NumTween() = default;
    void construct(const TweenOptions& options = {}, Ref<QdrTweenManager> manager_ = nullptr) {
        QdrTween::construct(options, std::move(manager_));
    }

    const QdrClass* get_qdrClass() const override;

    double value = 0;

    void destroy() override;
    void update(double elapsed) override;
    virtual NumTween& tween(double fromValue, double toValue, double duration_, TweenFunction tweenFunction);

private:
    TweenFunction _tweenFunction;
    double _start = 0;
    double _range = 0;
};

} // namespace qdr
