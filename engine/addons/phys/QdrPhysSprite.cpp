/*
 * Lets a physics body drive a sprite. After the ordinary sprite update, position and rotation are
 * copied from the body to the sprite, and drag is then applied to the body's velocities. The
 * body's position corresponds to the sprite's origin point, while x and y are the sprite's corner.
 * Bodies made or handed in here pass through setBody, where physicsEnabled decides whether they
 * join the shared space.
 */
#include "engine/addons/phys/QdrPhysSprite.h"

#include "core/QdrClass.h"
#include "engine/addons/phys/QdrPhysSpace.h"
#include "engine/math/QdrPoint.h"

#include <numbers>

void QdrPhysSprite::construct(double x_, double y_, const std::optional<QdrGraphicAsset>& simpleGraphic,
                              bool createRectangularBody_, bool enablePhysics) {
    _linearDrag = 1;
    _angularDrag = 1;
    // Off while the sprite is being built, so a body made below stays out of the space until
    // everything is ready; the caller's choice is applied at the end.
    physicsEnabled = false;
    QdrSprite::construct(x_, y_, simpleGraphic);
    if (createRectangularBody_) {
        createRectangularBody();
    }
    if (body) {
        body->set_space(enablePhysics ? QdrPhysSpace::space : nullptr);
    }
    physicsEnabled = enablePhysics;
}

const QdrClass* QdrPhysSprite::get_qdrClass() const {
    return QdrClass::of<QdrPhysSprite>();
}

void QdrPhysSprite::destroy() {
    destroyPhysObjects();
    QdrSprite::destroy();
}

void QdrPhysSprite::kill() {
    // The body leaves the space but is kept, so revive can put the same one back, into whichever
    // space is current by then.
    QdrSprite::kill();
    if (body) {
        body->set_space(nullptr);
    }
}

void QdrPhysSprite::revive() {
    QdrSprite::revive();
    if (body) {
        body->set_space(QdrPhysSpace::space);
    }
}

void QdrPhysSprite::update(double elapsed) {
    QdrSprite::update(elapsed);
    // With moves off, the sprite stays where it is and no drag is applied, even if the space goes
    // on moving the body.
    if (body && moves) {
        updatePhysObjects();
    }
}

void QdrPhysSprite::setPosition(double x_, double y_) {
    if (!body) {
        QdrSprite::setPosition(x_, y_);
        return;
    }
    // With a body, the point given is where the body goes, and the corner follows from it: (100,
    // 50) with an origin of (16, 16) puts the sprite at (84, 34).
    body->set_position(physkit::Vec2::weak(x_, y_));
    updatePosition();
}

void QdrPhysSprite::addPremadeBody(const qdr::Ref<physkit::Body>& newBody) {
    if (body) {
        destroyPhysObjects();
    }
    if (newBody) {
        newBody->set_position(physkit::Vec2::weak(get_x(), get_y()));
    }
    setBody(newBody);
    // Applies the default material to the body's shapes, replacing what they were given
    // beforehand; a custom material has to be set after this call.
    setBodyMaterial();
}

void QdrPhysSprite::createCircularBody(double radius, std::optional<physkit::BodyType> type) {
    if (body) {
        destroyPhysObjects();
    }
    centerOffsets(false);
    setBody(qdr::make<physkit::Body>(type.value_or(physkit::BodyType::DYNAMIC),
                                     physkit::Vec2::weak(get_x(), get_y())));
    body->get_shapes().add(qdr::make<physkit::Circle>(radius));
    setBodyMaterial();
}

void QdrPhysSprite::createRectangularBody(double width_, double height_,
                                          std::optional<physkit::BodyType> type) {
    if (body) {
        destroyPhysObjects();
    }
    // Each side falls back to the frame's size on its own: 0 by 20 on a 32 by 48 frame makes a 32
    // by 20 box.
    if (width_ <= 0) {
        width_ = frameWidth;
    }
    if (height_ <= 0) {
        height_ = frameHeight;
    }
    centerOffsets(false);
    setBody(qdr::make<physkit::Body>(type.value_or(physkit::BodyType::DYNAMIC),
                                     physkit::Vec2::weak(get_x(), get_y())));
    body->get_shapes().add(qdr::make<physkit::Polygon>(physkit::Polygon::box(width_, height_)));
    setBodyMaterial();
}

void QdrPhysSprite::setBodyMaterial(double elasticity_, double dynamicFriction, double staticFriction,
                                    double density, double rollingFriction) {
    if (body) {
        body->setShapeMaterials(qdr::make<physkit::Material>(elasticity_, dynamicFriction, staticFriction,
                                                             density, rollingFriction));
    }
}

void QdrPhysSprite::destroyPhysObjects() {
    if (!body) {
        return;
    }
    // After a state switch there may be no space left to remove the body from; the reference is
    // dropped either way.
    if (QdrPhysSpace::space) {
        QdrPhysSpace::space->get_bodies().remove(body);
    }
    body = nullptr;
}

void QdrPhysSprite::setDrag(double linearDrag, double angularDrag_) {
    _linearDrag = linearDrag;
    _angularDrag = angularDrag_;
}

// Does not take an earlier body out of the space, so callers run destroyPhysObjects first.
void QdrPhysSprite::setBody(const qdr::Ref<physkit::Body>& newBody) {
    body = newBody;
    if (body) {
        body->set_space(physicsEnabled ? QdrPhysSpace::space : nullptr);
    }
}

void QdrPhysSprite::updatePhysObjects() {
    updatePosition();
    if (!body) {
        return;
    }
    if (body->get_allowRotation()) {
        // The body's angle is in radians and the sprite's in degrees: pi / 2 becomes 90.
        set_angle(body->get_rotation() * 180 / std::numbers::pi);
    }
    // Drag is a factor kept per update, not scaled by elapsed time, and 1 means none. A linear
    // factor of 0.9 takes a speed of 100 to 90 and then to 81.
    if (_linearDrag < 1 || _angularDrag < 1) {
        body->set_angularVel(body->get_angularVel() * _angularDrag);
        qdr::Ref<physkit::Vec2> v = body->get_velocity();
        v->set_x(v->get_x() * _linearDrag);
        v->set_y(v->get_y() * _linearDrag);
    }
}

void QdrPhysSprite::updatePosition() {
    if (!body) {
        return;
    }
    set_x(body->get_position()->get_x() - origin->get_x());
    set_y(body->get_position()->get_y() - origin->get_y());
}

bool QdrPhysSprite::set_physicsEnabled(bool value) {
    if (body) {
        body->set_space(value ? QdrPhysSpace::space : nullptr);
    }
    // Stored even without a body, so that one added later follows it.
    physicsEnabled = value;
    return value;
}
