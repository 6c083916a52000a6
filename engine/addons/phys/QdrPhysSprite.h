#pragma once

#include "core/Ref.h"
#include "engine/QdrSprite.h"
#include "engine/addons/QdrPhysKit.h"

#include <optional>

/// A sprite driven by one body of the physics world's space: it makes or adopts the body, moves it in and
/// out of the space as the sprite is killed, revived or has physics switched, copies the body's position
/// and rotation into itself every step, and can damp the body's velocities. The sprite owns its body.
class QdrPhysSprite : public QdrSprite {
public:
    QdrPhysSprite() = default;
    void construct(double x_ = 0, double y_ = 0,
                   const std::optional<QdrGraphicAsset>& simpleGraphic = std::nullopt,
                   bool createRectangularBody_ = true, bool enablePhysics = true);

    const QdrClass* get_qdrClass() const override;

    // Null when the sprite has none.
    qdr::Ref<physkit::Body> body;

    void destroy() override;
    void kill() override;
    void revive() override;
    void update(double elapsed) override;
    // Moves the body and the sprite onto it; without a body only the sprite moves.
    void setPosition(double x_ = 0, double y_ = 0) override;

    virtual void addPremadeBody(const qdr::Ref<physkit::Body>& newBody);
    virtual void createCircularBody(double radius = 16, std::optional<physkit::BodyType> type = std::nullopt);
    // A non-positive size takes the frame's.
    virtual void createRectangularBody(double width_ = 0, double height_ = 0,
                                       std::optional<physkit::BodyType> type = std::nullopt);
    virtual void setBodyMaterial(double elasticity_ = 1, double dynamicFriction = 1.0 / 5,
                                 double staticFriction = 0.4, double density = 1,
                                 double rollingFriction = 0.001);
    virtual void destroyPhysObjects();
    virtual void setDrag(double linearDrag = 1, double angularDrag_ = 1);
    virtual void setBody(const qdr::Ref<physkit::Body>& newBody);
    virtual void updatePhysObjects();
    // The sprite's position follows the body's, less the origin; nothing without a body.
    virtual void updatePosition();
    bool get_physicsEnabled() const noexcept { return physicsEnabled; }
    virtual bool set_physicsEnabled(bool value);

protected:
    bool physicsEnabled = false;
    double _linearDrag = 1;
    double _angularDrag = 1;
};
