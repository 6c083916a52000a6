#pragma once

#include "core/QdrRefCounted.h"

namespace physkit {

/// Surface and mass of a shape. Box2D has one friction coefficient: it takes `dynamicFriction`;
/// `staticFriction` and `rollingFriction` are kept for callers but do not act. Density follows the kit's
/// mass convention (PhysUnits.h). A shape reads its material when the material is assigned.
class Material : public QdrRefCounted {
public:
    explicit Material(double elasticity_ = 0, double dynamicFriction_ = 1, double staticFriction_ = 2,
                      double density_ = 1, double rollingFriction_ = 0.001)
        : elasticity(elasticity_), dynamicFriction(dynamicFriction_), staticFriction(staticFriction_),
          density(density_), rollingFriction(rollingFriction_) {}

    double elasticity;
    double dynamicFriction;
    double staticFriction;
    double density;
    double rollingFriction;
};

} // namespace physkit
