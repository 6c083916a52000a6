/*
 * Drives numeric properties of a target object from the values they hold when the delay has
 * passed. tween() only stores the target and the property container; the first update past the
 * delay calls initializeVars, which turns each entry into a start value and a range. Later updates
 * let the base advance `scale` and write start plus range times scale, through a resolved setter
 * or by name.
 */
#include "engine/tweens/misc/VarTween.h"

#include "engine/util/PropertyAccess.h"
#include "engine/util/QdrError.h"

#include <cmath>

namespace qdr {

void VarTween::construct(const TweenOptions& options, Ref<QdrTweenManager> manager_) {
    _propertyInfos.clear();
    QdrTween::construct(options, std::move(manager_));
}

const QdrClass* VarTween::get_qdrClass() const {
    return QdrClass::of<VarTween>();
}

void VarTween::destroy() {
    QdrTween::destroy();
    _object = Value{};
    _properties = Value{};
}

VarTween& VarTween::tween(const Ref<QdrRefCounted>& object, const Value& properties, double duration_) {
    _object = object ? Value(object) : Value{};
    _properties = properties;
    duration = duration_;
    start();
    return *this;
}

void VarTween::update(double elapsed) {
    // Keeps the tween alive to the end of this method even if a callback drops the last outside
    // reference.
    Ref<QdrTween> self = qdr::self(this);
    // The delay is compared with the time before this step is added; while waiting, the properties
    // are neither read nor written.
    const double delay = executions == 0 ? startDelay : loopDelay;
    if (delay > _secondsSinceStart) {
        QdrTween::update(elapsed);
        return;
    }
    // This must come before the base update, whose callbacks could change the values about to be
    // taken as starts. Only construct empties the list, so later loops reuse the same starts.
    if (_propertyInfos.empty()) {
        initializeVars();
    }
    QdrTween::update(elapsed);
    // Callbacks above may have destroyed the tween (the target then reads as null and is left alone).
    QdrRefCounted* target = nullptr;
    if (const auto* r = std::get_if<Ref<QdrRefCounted>>(&_object)) {
        target = r->get();
    }
    for (std::size_t i = 0; i < _propertyInfos.size(); ++i) {
        const PropertyInfo& info = _propertyInfos[i];
        const double value = info.startValue + info.range * scale;
        if (info.property && target && info.property->set) {
            info.property->set(*target, value);
        } else {
            PropertyAccess::setProperty(_object, info.name, value);
        }
    }
}

void VarTween::initializeVars() {
    if (!PropertyAccess::isObject(_properties)) {
        throw QdrError("Unsupported properties container - use an object containing key/value pairs.");
    }
    QdrRefCounted* engineObject = nullptr;
    if (const auto* r = std::get_if<Ref<QdrRefCounted>>(&_object)) {
        engineObject = r->get();
    }
    for (const std::string& name : PropertyAccess::fields(_properties)) {
        Value current = PropertyAccess::getProperty(_object, name);
        // An absent property raises here rather than being created by the later write.
        if (std::holds_alternative<std::monostate>(current)) {
            throw QdrError("The Object does not have the property \"" + name + "\"");
        }
        const double startValue = PropertyAccess::toNumber(current);
        if (std::isnan(startValue)) {
            throw QdrError("The property \"" + name + "\" is not numeric.");
        }
        const double target = PropertyAccess::toNumber(PropertyAccess::getProperty(_properties, name));
        PropertyInfo info;
        info.name = name;
        info.startValue = startValue;
        // A start of 100 and a target of 40 give a range of -60, so a scale of 0.5 writes 70.
        info.range = target - startValue;
        // Records have no table entry and are written by name.
        info.property = engineObject ? QdrClass::findProperty(*engineObject, name) : nullptr;
        _propertyInfos.push_back(std::move(info));
    }
}

} // namespace qdr
