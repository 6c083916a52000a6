#pragma once

#include "core/Ref.h"

class QdrObject;
class QdrPoint;
class QdrSprite;

/// Motion helpers. Sources and destinations are aimed at by their pivots (position + origin).
class QdrVelocity {
public:
    QdrVelocity() = delete;

    // Velocity toward the destination at speed, or fast enough to arrive in maxTime ms when maxTime > 0.
    static void moveTowardsObject(QdrSprite& source, const QdrSprite& dest, double speed = 60,
                                  std::int32_t maxTime = 0);
    // Zeroes the velocity, then accelerates toward the destination with the speed capped per axis.
    static void accelerateTowardsObject(QdrSprite& source, const QdrSprite& dest, double acceleration,
                                        double maxSpeed);
    // As moveTowardsObject toward a point; a weak point goes back to its pool.
    static void moveTowardsPoint(QdrSprite& source, QdrPoint& target, double speed = 60,
                                 std::int32_t maxTime = 0);
    static void accelerateTowardsPoint(QdrSprite& source, QdrPoint& target, double acceleration,
                                       double maxSpeed);
    // A new pooled point along the sprite's facing.
    static qdr::Ref<QdrPoint> velocityFromFacing(const QdrSprite& sprite, double speed);
    // One axis of one motion step: acceleration (drag ignored while accelerating), else drag toward 0, then
    // the cap (max 0 means no cap).
    // Inline: every moving object runs it three times a step.
    static double computeVelocity(double velocity, double acceleration, double drag, double max,
                                  double elapsed) {
        double v = velocity;
        if (acceleration != 0) {
            v = velocity + acceleration * elapsed;
        } else if (drag != 0) {
            const double g = drag * elapsed;
            if (velocity - g > 0) {
                v = velocity - g;
            } else if (velocity + g < 0) {
                v = velocity + g;
            } else {
                return 0;
            }
        }
        if (v != 0 && max != 0) {
            if (v > max) {
                v = max;
            } else if (v < -max) {
                v = -max;
            }
        }
        return v;
    }
    // A new pooled point (not weak) holding the velocity along angle degrees.
    static qdr::Ref<QdrPoint> velocityFromAngle(double angle, double speed);
    // Sets the object's acceleration along angle radians and caps its speed per axis to the maximum's
    // share on that axis; with resetVelocity the object starts from rest.
    static void accelerateFromAngle(QdrObject& source, double radians, double acceleration, double maxSpeed,
                                    bool resetVelocity = true);
};
