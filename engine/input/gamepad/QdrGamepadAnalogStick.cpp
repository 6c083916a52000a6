/*
 * Builds a stick's description from its two axis indices and whatever settings are given, and
 * renders it as debug text.
 */
#include "engine/input/gamepad/QdrGamepadAnalogStick.h"

#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrStringUtil.h"

QdrGamepadAnalogStick::QdrGamepadAnalogStick(std::int32_t x_, std::int32_t y_,
                                             const QdrGamepadAnalogStickSettings& settings)
    : x(x_), y(y_) {
    // The header's member initialisers have already run, so each member still holds its default
    // and value_or falls back to it. With only threshold given as 0.3, rawUp stays -1 and
    // digitalThreshold becomes 0.3.
    rawUp = settings.up.value_or(rawUp);
    rawDown = settings.down.value_or(rawDown);
    rawLeft = settings.left.value_or(rawLeft);
    rawRight = settings.right.value_or(rawRight);
    digitalThreshold = settings.threshold.value_or(digitalThreshold);
    mode = settings.mode.value_or(mode);
}

std::string QdrGamepadAnalogStick::toString() const {
    return QdrStringUtil::getDebugString(
        {qdr::LabelValuePair::weak("x", x), qdr::LabelValuePair::weak("y", y),
         qdr::LabelValuePair::weak("rawUp", rawUp), qdr::LabelValuePair::weak("rawDown", rawDown),
         qdr::LabelValuePair::weak("rawLeft", rawLeft), qdr::LabelValuePair::weak("rawRight", rawRight),
         qdr::LabelValuePair::weak("digitalThreshold", digitalThreshold),
         qdr::LabelValuePair::weak("mode", std::string(qdr::toString(mode)))});
}
