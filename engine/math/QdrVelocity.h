#pragma once

#include "core/Ref.h"

class QdrObject;
class QdrPoint;

// Motion helpers. The ones that aim an object's velocity or acceleration live with the object model.
class QdrVelocity {
public:
    QdrVelocity() = delete;

    // One axis of one motion step: acceleration (drag ignored while accelerating), else drag toward 0, then
    // the cap (max 0 means no cap).
    static double computeVelocity(double velocity, double acceleration, double drag, double max,
                                  double elapsed);
    // A new pooled point (not weak) holding the velocity along angle degrees.
    static Ref<QdrPoint> velocityFromAngle(double angle, double speed);
    // Sets the object's acceleration along angle radians and caps its speed per axis to the maximum's
    // share on that axis; with resetVelocity the object starts from rest.
    static void accelerateFromAngle(QdrObject& source, double radians, double acceleration, double maxSpeed,
                                    bool resetVelocity = true);
};
