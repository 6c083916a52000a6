#pragma once

#include "core/Ref.h"
#include "engine/tweens/QdrTween.h"

class QdrSprite;

namespace qdr {

/// Moves an angle in degrees; a sprite, when given, shows it wrapped into one turn (with the angle's sign).
class AngleTween : public QdrTween {
public:
    AngleTween() = default;
    void construct(const TweenOptions& options = {}, Ref<QdrTweenManager> manager_ = nullptr) {
        QdrTween::construct(options, std::move(manager_));
    }

    const QdrClass* get_qdrClass() const override;

    // Not wrapped.
    double angle = 0;
    Ref<QdrSprite> sprite;

    void destroy() override;
    void update(double elapsed) override;
    virtual AngleTween& tween(double fromAngle, double toAngle, double duration_,
                              const Ref<QdrSprite>& sprite_ = nullptr);

private:
    void applyToSprite();

    double _start = 0;
    double _range = 0;
};

} // namespace qdr
