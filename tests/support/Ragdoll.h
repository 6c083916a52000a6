/*
 * Assembles a simulated puppet in a new physics space and returns it by value, with bodies and
 * joints kept in lists by role. Bodies are made first because the joints link them by index, and
 * the helpers put each part into the space. The segments start piled on one another, and the
 * listeners added near the end switch off the contacts this would cause. The caller steps the
 * space and then calls glueFace, since nothing else here moves the face.
 */
#pragma once

// The game's dancer built straight on the physics kit, for the stability test and the step benchmark:
// ten torso segments (the top one the head), two arms of sixteen segments, 43 spring joints, the pinned
// base, the two inner walls, the kinematic face and the screen walls, with the game's materials.

#include "core/Ref.h"
#include "physkit/callbacks/CbType.h"
#include "physkit/callbacks/PreListener.h"
#include "physkit/constraint/DistanceJoint.h"
#include "physkit/geom/Vec2.h"
#include "physkit/phys/Body.h"
#include "physkit/phys/Material.h"
#include "physkit/shape/Polygon.h"
#include "physkit/space/Space.h"

#include <utility>
#include <vector>

namespace ragdoll {

inline constexpr double W = 1280;
inline constexpr double H = 720;

struct Puppet {
    Ref<physkit::Space> space;
    std::vector<Ref<physkit::Body>> torso;
    std::vector<Ref<physkit::Body>> leftArm;
    std::vector<Ref<physkit::Body>> rightArm;
    std::vector<Ref<physkit::DistanceJoint>> joints;
    Ref<physkit::Body> face;

    // After build this gives 42 bodies in a fixed order: torso at 0 to 9, left arm at 10 to 25,
    // right arm at 26 to 41. The face is left out. The references are to the puppet's own bodies,
    // so changes made through them reach the simulation.
    std::vector<Ref<physkit::Body>> segments() const {
        std::vector<Ref<physkit::Body>> all = torso;
        all.insert(all.end(), leftArm.begin(), leftArm.end());
        all.insert(all.end(), rightArm.begin(), rightArm.end());
        return all;
    }
    // What the game does before drawing: the face follows the head.
    void glueFace() const {
        // Needs a puppet filled by build: with fewer than ten torso bodies, index 9 is out of
        // range.
        face->set_position(
            physkit::Vec2::weak(torso[9]->get_position()->get_x(), torso[9]->get_position()->get_y()));
    }
};

inline Ref<physkit::Body> box(const Ref<physkit::Space>& space, physkit::BodyType type, double w, double h,
                              double x, double y, const Ref<physkit::Material>& material) {
    Ref<physkit::Body> b = qdr::make<physkit::Body>(type, physkit::Vec2::weak(x, y));
    b->get_shapes().add(qdr::make<physkit::Polygon>(physkit::Polygon::box(w, h)));
    b->setShapeMaterials(material);
    b->set_space(space);
    return b;
}

inline void joint(Puppet& p, const Ref<physkit::Body>& a, const Ref<physkit::Body>& b, double ax,
                  double max) {
    // The minimum is 0, so the two parts may close up freely and the joint pulls only beyond max.
    // ax shifts the anchor on a, while the one on b stays at its origin.
    Ref<physkit::DistanceJoint> j = qdr::make<physkit::DistanceJoint>(a, b, physkit::Vec2::weak(ax, 0),
                                                                      physkit::Vec2::weak(0, 0), 0, max);
    j->set_stiff(false);
    j->set_frequency(60);
    j->set_damping(1);
    j->set_space(p.space);
    p.joints.push_back(j);
}

inline Puppet build() {
    using physkit::BodyType;
    Puppet p;
    p.space = qdr::make<physkit::Space>(physkit::Vec2::weak(0, 0));
    // The screen walls, 50 thick, around (0, 0)-(W, H x 0.8 + 10).
    double maxY = H * 0.8 + 10;
    Ref<physkit::Body> walls = qdr::make<physkit::Body>(BodyType::STATIC, physkit::Vec2::weak(0, 0));
    for (const physkit::Polygon::Vertices& v :
         {physkit::Polygon::rect(-50, 0, 50, maxY), physkit::Polygon::rect(W, 0, 50, maxY),
          physkit::Polygon::rect(0, -50, W, 50), physkit::Polygon::rect(0, maxY, W, 50)}) {
        walls->get_shapes().add(qdr::make<physkit::Polygon>(v));
    }
    walls->set_space(p.space);
    walls->setShapeMaterials(qdr::make<physkit::Material>(0.4, 0.2, 0.38, 0.7));
    p.space->set_gravity(physkit::Vec2::weak(0, 500));

    Ref<physkit::Material> segment = qdr::make<physkit::Material>(0.2, 1, 1.4, 0.1, 0.01);
    Ref<physkit::CbType> torsoType = qdr::make<physkit::CbType>();
    Ref<physkit::CbType> wallType = qdr::make<physkit::CbType>();
    Ref<physkit::CbType> handType = qdr::make<physkit::CbType>();
    for (int i = 0; i < 10; ++i) {
        Ref<physkit::Body> b =
            box(p.space, BodyType::DYNAMIC, 96, i == 9 ? 96 : 48, W * 0.5, H * 0.8 - 48, segment);
        b->get_cbTypes().add(torsoType);
        b->set_allowRotation(false);
        p.torso.push_back(b);
    }
    for (int i = 0; i < 9; ++i) {
        // 46 is 2 less than the 48 box height, so upright neighbours at full reach still overlap.
        joint(p, p.torso[i], p.torso[i + 1], 0, 46);
    }
    for (int i = 0; i < 16; ++i) {
        for (std::vector<Ref<physkit::Body>>* arm : {&p.leftArm, &p.rightArm}) {
            Ref<physkit::Body> b = box(p.space, BodyType::DYNAMIC, 32, 32, W * 0.5, H * 0.8 - 40, segment);
            b->get_cbTypes().add(handType);
            b->set_allowRotation(false);
            arm->push_back(b);
        }
    }
    // The joints list ends up ordered: 0 to 8 torso, 9 to 23 left arm, 24 to 38 right arm, then
    // the four that tie the arms to the torso.
    for (std::vector<Ref<physkit::Body>>* arm : {&p.leftArm, &p.rightArm}) {
        for (int i = 0; i < 15; ++i) {
            joint(p, (*arm)[i], (*arm)[i + 1], 0, 16);
        }
    }
    const Ref<physkit::Body>& midPoint = p.torso[7];
    // Segment 0 of each arm is held within 2 units of its anchor point, while segment 15 gets 128
    // units of play, which leaves the far end room to swing.
    joint(p, p.leftArm[0], midPoint, -48, 2);
    joint(p, p.rightArm[0], midPoint, 48, 2);
    joint(p, p.leftArm[15], midPoint, -288, 128);
    joint(p, p.rightArm[15], midPoint, 288, 128);
    for (double x : {W * 0.5 - 154, W * 0.5 + 144}) {
        Ref<physkit::Body> bound = box(p.space, BodyType::STATIC, 10, H, x, H * 0.5,
                                       qdr::make<physkit::Material>(1, 0.2, 0.4, 1, 0.001));
        bound->get_cbTypes().add(wallType);
    }
    p.torso[0]->set_allowMovement(false);
    auto ignore = [](const physkit::PreCallback&) { return physkit::PreFlag::IGNORE; };
    // Arm segments pass through the inner walls, the torso and one another, and torso parts
    // through one another. Torso against inner wall is not listed, so that contact stays, as do
    // contacts with the screen walls, which are given none of these types.
    for (auto [a, b] : {std::pair{torsoType, torsoType}, std::pair{handType, wallType},
                        std::pair{handType, torsoType}, std::pair{handType, handType}}) {
        qdr::make<physkit::PreListener>(physkit::InteractionType::COLLISION, a, b, ignore, 0, true)
            ->set_space(p.space);
    }
    p.face =
        box(p.space, BodyType::KINEMATIC, 96, 96, 0, 0, qdr::make<physkit::Material>(1, 0.2, 0.4, 1, 0.001));
    p.face->get_cbTypes().add(torsoType);
    p.face->set_allowRotation(false);
    p.glueFace();
    return p;
}

} // namespace ragdoll
