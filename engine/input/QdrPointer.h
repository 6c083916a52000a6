#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"

#include <cstdint>
#include <string>

class QdrBasic;
class QdrCamera;
class QdrPoint;

/// A point on the game screen: its global position in game pixels (the stage position over the scale
/// mode's scale), its position in the default camera's view and its world position through that camera.
/// Converts for any camera and tests for overlaps with objects and groups.
class QdrPointer : public QdrRefCounted {
public:
    QdrPointer() = default;
    void construct() {}
    const QdrClass* get_qdrClass() const override;

    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t screenX = 0;
    std::int32_t screenY = 0;
    std::int32_t _globalScreenX = 0;
    std::int32_t _globalScreenY = 0;

    // A null camera means QdrG.camera; a null point a new pooled one, owned by the caller.
    virtual qdr::Ref<QdrPoint> getWorldPosition(QdrCamera* camera = nullptr,
                                                qdr::Ref<QdrPoint> point = nullptr);
    virtual qdr::Ref<QdrPoint> getScreenPosition(QdrCamera* camera = nullptr,
                                                 qdr::Ref<QdrPoint> point = nullptr);
    virtual qdr::Ref<QdrPoint> getPositionInCameraView(QdrCamera* camera = nullptr,
                                                       qdr::Ref<QdrPoint> point = nullptr);
    virtual qdr::Ref<QdrPoint> getPosition(qdr::Ref<QdrPoint> point = nullptr);
    virtual bool overlaps(QdrBasic* objectOrGroup, QdrCamera* camera = nullptr);
    virtual void setGlobalScreenPositionUnsafe(double newX, double newY);
    virtual void updatePositions();
    std::string toString() const;

    // Scratch space of every pointer's conversions.
    static QdrPoint& _cachedPoint();

    // Truncation toward zero into the int range: NaN gives 0, the infinities and huge values the nearest
    // end (a zoom or scale of 0 must not give an undefined conversion).
    static std::int32_t truncToInt32(double v);
};
