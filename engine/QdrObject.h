#pragma once

#include "core/Ref.h"
#include "engine/QdrBasic.h"
#include "engine/QdrGDefaults.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/util/QdrAxes.h"
#include "engine/util/QdrPath.h"

#include <cstdint>
#include <optional>
#include <string>

class QdrCamera;

/// A basic object with a place in the world: position and size, an angle, per-axis motion with drag and a
/// speed cap, rotation, collision sides and touch flags, mass, elasticity and health. Each step `update`
/// records the start position, lets an attached path steer, integrates the motion and rolls the touch flags
/// over. The static routines at the bottom resolve a collision between two objects.
///
/// Every read and write of the position, size and angle inside this class goes through the accessors, so
/// subclasses see each change. After `destroy` the motion points are gone; the operations then do nothing
/// (or answer false) instead of reading them.
class QdrObject : public QdrBasic {
public:
    static constexpr double SEPARATE_BIAS = 4.0;
    static constexpr std::int32_t LEFT = 0x0001;
    static constexpr std::int32_t RIGHT = 0x0010;
    static constexpr std::int32_t UP = 0x0100;
    static constexpr std::int32_t DOWN = 0x1000;
    static constexpr std::int32_t NONE = 0;
    static constexpr std::int32_t CEILING = UP;
    static constexpr std::int32_t FLOOR = DOWN;
    static constexpr std::int32_t WALL = LEFT | RIGHT;
    static constexpr std::int32_t ANY = LEFT | RIGHT | UP | DOWN;

    QdrObject() = default;
    ~QdrObject() override;
    void construct(double x = 0, double y = 0, double width = 0, double height = 0);

    const QdrClass* get_qdrClass() const override;

    static bool get_defaultPixelPerfectPosition() noexcept { return defaultPixelPerfectPositionSlot.value; }
    static bool set_defaultPixelPerfectPosition(bool value) noexcept {
        defaultPixelPerfectPositionSlot.value = value;
        return value;
    }

    void destroy() override;
    void update(double elapsed) override;
    void draw() override;
    void prefetchFields(FramePass pass) const override;
    void prefetchParts(FramePass pass) const override;

    virtual void initVars();
    virtual void initMotionVars();
    virtual void updateMotion(double elapsed);
    virtual bool overlaps(QdrBasic* objectOrGroup, bool inScreenSpace = false, QdrCamera* camera = nullptr);
    virtual bool overlapsCallback(QdrBasic* objectOrGroup, double x, double y, bool inScreenSpace,
                                  QdrCamera* camera);
    virtual bool overlapsAt(double x, double y, QdrBasic* objectOrGroup, bool inScreenSpace = false,
                            QdrCamera* camera = nullptr);
    virtual bool overlapsAtCallback(QdrBasic* objectOrGroup, double x, double y, bool inScreenSpace,
                                    QdrCamera* camera);
    virtual bool overlapsPoint(QdrPoint& point, bool inScreenSpace = false, QdrCamera* camera = nullptr);
    virtual bool inWorldBounds();
    virtual qdr::Ref<QdrPoint> getScreenPosition(qdr::Ref<QdrPoint> point = nullptr,
                                                 QdrCamera* camera = nullptr);
    virtual qdr::Ref<QdrPoint> getPosition(qdr::Ref<QdrPoint> point = nullptr);
    virtual qdr::Ref<QdrPoint> getMidpoint(qdr::Ref<QdrPoint> point = nullptr);
    virtual qdr::Ref<QdrRect> getHitbox(qdr::Ref<QdrRect> rect = nullptr);
    virtual void reset(double x, double y);
    virtual bool isOnScreen(QdrCamera* camera = nullptr);
    virtual bool isPixelPerfectRender(QdrCamera* camera = nullptr);
    virtual bool isTouching(std::int32_t direction);
    virtual bool justTouched(std::int32_t direction);
    virtual void hurt(double damage);
    virtual QdrObject& screenCenter(QdrAxes axes = QdrAxes::XY);
    virtual void setPosition(double x = 0, double y = 0);
    virtual void setSize(double width, double height);
    // The object's scratch rectangle, overwritten by the next call.
    virtual qdr::Ref<QdrRect> getBoundingBox(QdrCamera* camera);

    double get_x() const noexcept { return x; }
    double get_y() const noexcept { return y; }
    double get_angle() const noexcept { return angle; }
    bool get_moves() const noexcept { return moves; }
    bool get_immovable() const noexcept { return immovable; }
    std::optional<bool> get_pixelPerfectRender() const noexcept { return pixelPerfectRender; }
    std::int32_t get_allowCollisions() const noexcept { return allowCollisions; }
    const qdr::Ref<QdrPath>& get_path() const noexcept { return path; }

    virtual double set_x(double value);
    virtual double set_y(double value);
    virtual double set_width(double value);
    virtual double set_height(double value);
    virtual double get_width();
    virtual double get_height();
    virtual bool get_solid();
    virtual bool set_solid(bool value);
    virtual double set_angle(double value);
    virtual bool set_moves(bool value);
    virtual bool set_immovable(bool value);
    virtual bool set_pixelPerfectRender(bool value);
    virtual std::int32_t set_allowCollisions(std::int32_t value);
    // Binds the path to this object and unbinds the previous one (null paths allowed on either side).
    virtual qdr::Ref<QdrPath> set_path(qdr::Ref<QdrPath> value);

    std::string toString() override;

    // Separation of two distinct objects after their update of the step.
    static bool separate(QdrObject& object1, QdrObject& object2);
    static bool updateTouchingFlags(QdrObject& object1, QdrObject& object2);
    static double computeOverlapX(QdrObject& object1, QdrObject& object2, bool checkMaxOverlap = true);
    static bool separateX(QdrObject& object1, QdrObject& object2);
    static bool updateTouchingFlagsX(QdrObject& object1, QdrObject& object2);
    static double computeOverlapY(QdrObject& object1, QdrObject& object2, bool checkMaxOverlap = true);
    static bool separateY(QdrObject& object1, QdrObject& object2);
    static bool updateTouchingFlagsY(QdrObject& object1, QdrObject& object2);

    // The swept boxes of the last overlap computation.
    static QdrRect& firstSeparateQdrRect();
    static QdrRect& secondSeparateQdrRect();

private:
    bool overlapsOnScreen(QdrObject& object, QdrCamera* camera);
    // The object's screen position in its scratch point.
    QdrPoint& screenPoint(QdrCamera* camera);
    static QdrStaticSlot<bool> defaultPixelPerfectPositionSlot;
    // The tile map's own hand-off of separation and touch flags (the tile-map kind takes the work over).
    using PairRoutine = bool (*)(QdrObject&, QdrObject&);
    static std::optional<bool> tilemapHandOff(QdrObject& object1, QdrObject& object2, PairRoutine routine);

    // The fields, by the cache line (of 64 bytes) they fall in after the basic object's 56 bytes. The first
    // two lines hold what the overlap pass reads of each object (the flags, collision sides, position, size
    // and start position) and, with the third, what a step reads; nothing a step rewrites every time lies in
    // the first. The fourth holds the cold block (with what only a collision reads), then what a draw reads,
    // which a subclass's own draw fields follow: a step reads lines 0-2 and a draw lines 0, 1 and 3 on.
protected:
    std::int32_t allowCollisions = ANY;

public:
    // Motion and collision state, read and written directly.
    std::int32_t touching = NONE;

protected:
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

public:
    qdr::Ref<QdrPoint> last;

protected:
    double angle = 0;

public:
    std::int32_t wasTouching = NONE;

protected:
    bool moves = true;

public:
    bool pixelPerfectPosition = true;
    double angularVelocity = 0;
    double angularAcceleration = 0;
    double angularDrag = 0;
    double maxAngular = 10000;
    qdr::Ref<QdrPoint> velocity;
    qdr::Ref<QdrPoint> acceleration;
    qdr::Ref<QdrPoint> drag;
    qdr::Ref<QdrPoint> maxVelocity;

protected:
    qdr::Ref<QdrPath> path;

public:
    // Read by collisions and games, not by every step.
    double mass = 1;
    double elasticity = 0;
    double health = 1;

protected:
    qdr::Ref<QdrRect> _rect;
    std::optional<bool> pixelPerfectRender;

public:
    bool collisonXDrag = true;

protected:
    bool immovable = false;

public:
    qdr::Ref<QdrPoint> scrollFactor;

protected:
    qdr::Ref<QdrPoint> _point;
};
