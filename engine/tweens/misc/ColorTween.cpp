/*
 * Blends two colours channel by channel and writes the result to an optional sprite.
 */
#include "engine/tweens/misc/ColorTween.h"

#include "core/QdrNum.h"
#include "engine/QdrSprite.h"

#include <cstdint>

namespace {

// Held in 0..255 before the fraction is dropped, so a NaN or far overshoot stays defined.
std::uint32_t channel(QdrColor from, QdrColor to, int shift, double scale) {
    const auto a = static_cast<double>((static_cast<std::uint32_t>(from.get_value()) >> shift) & 0xFF);
    const auto b = static_cast<double>((static_cast<std::uint32_t>(to.get_value()) >> shift) & 0xFF);
    // From 0 to 255 at scale 0.5 gives 127.5 and so 127; an overshoot to 1.2 gives 306 and is held
    // at 255.
    return static_cast<std::uint32_t>(qdr::clampedInt((b - a) * scale + a, 0, 255));
}

} // namespace

namespace qdr {

const QdrClass* ColorTween::get_qdrClass() const {
    return QdrClass::of<ColorTween>();
}

void ColorTween::destroy() {
    QdrTween::destroy();
    sprite = nullptr;
}

// Does not write the sprite itself, unlike AngleTween::tween; that is left to update.
ColorTween& ColorTween::tween(double duration_, QdrColor fromColor, QdrColor toColor,
                              const Ref<QdrSprite>& sprite_) {
    duration = duration_;
    color = fromColor;
    startColor = fromColor;
    endColor = toColor;
    sprite = sprite_;
    start();
    return *this;
}

void ColorTween::update(double elapsed) {
    // Keeps the tween alive if a callback in the base update drops it.
    Ref<QdrTween> self = qdr::self(this);
    QdrTween::update(elapsed);
    const std::uint32_t r = channel(startColor, endColor, 16, scale);
    const std::uint32_t g = channel(startColor, endColor, 8, scale);
    const std::uint32_t b = channel(startColor, endColor, 0, scale);
    const std::uint32_t a = channel(startColor, endColor, 24, scale);
    // The parts are unsigned, so moving alpha into the top bits cannot overflow a signed integer.
    color = QdrColor((a << 24) | (r << 16) | (g << 8) | b);
    if (sprite) {
        Ref<QdrSprite> target = sprite;
        target->set_color(color.get_value());
        // Alpha is also passed as a fraction: 51 becomes 0.2.
        target->set_alpha(static_cast<double>(a) / 255.0);
    }
}

} // namespace qdr
