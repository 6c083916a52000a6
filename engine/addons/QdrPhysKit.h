#pragma once

// The physics kit as the engine hands it on: code above the engine (the game) reaches the kit's types
// only through this header.
#include "physkit/PhysUnits.h"
#include "physkit/callbacks/CbType.h"
#include "physkit/callbacks/InteractionType.h"
#include "physkit/callbacks/PreCallback.h"
#include "physkit/callbacks/PreFlag.h"
#include "physkit/callbacks/PreListener.h"
#include "physkit/constraint/Constraint.h"
#include "physkit/constraint/DistanceJoint.h"
#include "physkit/geom/Vec2.h"
#include "physkit/phys/Body.h"
#include "physkit/phys/BodyType.h"
#include "physkit/phys/Compound.h"
#include "physkit/phys/Material.h"
#include "physkit/shape/Circle.h"
#include "physkit/shape/Polygon.h"
#include "physkit/shape/Shape.h"
#include "physkit/space/Space.h"
