#include "engine/input/gamepad/QdrGamepadAnalogStick.h"

#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrStringUtil.h"

QdrGamepadAnalogStick::QdrGamepadAnalogStick(std::int32_t x_, std::int32_t y_,
                                             const QdrGamepadAnalogStickSettings& settings)
    : x(x_), y(y_) {
    rawUp = settings.up.value_or(rawUp);
    rawDown = settings.down.value_or(rawDown);
    rawLeft = settings.left.value_or(rawLeft);
    rawRight = settings.right.value_or(rawRight);
    digitalThreshold = settings.threshold.value_or(digitalThreshold);
    mode = settings.mode.value_or(mode);
}

std::string QdrGamepadAnalogStick::toString() const {
    return QdrStringUtil::getDebugString(
        {LabelValuePair::weak("x", x), LabelValuePair::weak("y", y), LabelValuePair::weak("rawUp", rawUp),
         LabelValuePair::weak("rawDown", rawDown), LabelValuePair::weak("rawLeft", rawLeft),
         LabelValuePair::weak("rawRight", rawRight),
         LabelValuePair::weak("digitalThreshold", digitalThreshold),
         LabelValuePair::weak("mode", std::string(::toString(mode)))});
}
