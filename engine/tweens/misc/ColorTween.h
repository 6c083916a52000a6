#pragma once

#include "core/Ref.h"
#include "engine/tweens/QdrTween.h"
#include "engine/util/QdrColor.h"

class QdrSprite;

namespace qdr {

/// Moves a 32-bit ARGB colour channel by channel, each held in 0..255 (an overshooting ease stops there);
/// a sprite, when given, takes the colour and its alpha channel as alpha from the first update on.
class ColorTween : public QdrTween {
public:
    ColorTween() = default;
    void construct(const TweenOptions& options = {}, Ref<QdrTweenManager> manager_ = nullptr) {
        QdrTween::construct(options, std::move(manager_));
    }

    const QdrClass* get_qdrClass() const override;

    QdrColor color;
    QdrColor startColor;
    QdrColor endColor;
    Ref<QdrSprite> sprite;

    void destroy() override;
    void update(double elapsed) override;
    // The duration comes first.
    virtual ColorTween& tween(double duration_, QdrColor fromColor, QdrColor toColor,
                              const Ref<QdrSprite>& sprite_ = nullptr);
};

} // namespace qdr
