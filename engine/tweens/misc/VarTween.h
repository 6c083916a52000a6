#pragma once

#include "core/QdrClass.h"
#include "engine/tweens/QdrTween.h"

#include <string>
#include <vector>

namespace qdr {

/// Moves named numeric properties of an object (an engine object through its classes' property tables, or a
/// record of named values) from their values on the first update past the delay to the target values.
class VarTween : public QdrTween {
public:
    /// One moved property: its name, the value it started from and how far it goes.
    struct PropertyInfo {
        std::string name;
        double startValue = 0;
        double range = 0;
        // The resolved table entry for an engine object (tables never change at run time); null for records.
        const QdrClass::Property* property = nullptr;
    };

    VarTween() = default;
    void construct(const TweenOptions& options = {}, Ref<QdrTweenManager> manager_ = nullptr);

    const QdrClass* get_qdrClass() const override;

    void destroy() override;
    void update(double elapsed) override;
    virtual VarTween& tween(const Ref<QdrRefCounted>& object, const Value& properties, double duration_);
    virtual void initializeVars();

    const std::vector<PropertyInfo>& get_propertyInfos() const noexcept { return _propertyInfos; }

private:
    Value _object;
    Value _properties;
    std::vector<PropertyInfo> _propertyInfos;
};

} // namespace qdr
