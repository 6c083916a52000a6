/*
 * Assembles the dancer from boxes held together by soft distance joints. build makes its bodies
 * through piece, which calls the given maker and then sets space, callback type, compound and
 * position, so sprite-backed and bare bodies end up set up alike; spring links them. The order
 * matters: piece reads the compounds and callback types, springs need their bodies, and the face
 * needs the head's position. After build, followHead has to be called to keep the face on the
 * head.
 */
#include "game/DancerRig.h"

#include "engine/addons/phys/QdrPhysSpace.h"

#include <utility>

namespace {

bool isTorso(DancerRig::Part part) {
    return part == DancerRig::Part::TORSO || part == DancerRig::Part::HEAD;
}

bool isArm(DancerRig::Part part) {
    return part == DancerRig::Part::LEFT_ARM || part == DancerRig::Part::RIGHT_ARM;
}

bool isBound(DancerRig::Part part) {
    return part == DancerRig::Part::LEFT_BOUND || part == DancerRig::Part::RIGHT_BOUND;
}

} // namespace

qdr::Ref<physkit::Material> DancerRig::material(Part part) {
    const MaterialNumbers& m = isTorso(part) || isArm(part) ? SEGMENT_MATERIAL : PLAIN_MATERIAL;
    return qdr::make<physkit::Material>(m.elasticity, m.dynamicFriction, m.staticFriction, m.density,
                                        m.rollingFriction);
}

qdr::Ref<physkit::Body> DancerRig::bareBody(const Piece& piece) {
    qdr::Ref<physkit::Body> b = qdr::make<physkit::Body>(piece.type, physkit::Vec2::weak(piece.x, piece.y));
    b->get_shapes().add(qdr::make<physkit::Polygon>(physkit::Polygon::box(piece.width, piece.height)));
    b->setShapeMaterials(material(piece.part));
    return b;
}

DancerRig DancerRig::standalone(double W, double H) {
    DancerRig rig;
    qdr::Ref<physkit::Space> space = qdr::make<physkit::Space>(physkit::Vec2::weak(0, 0));
    // The engine's own walls, as the game's create makes them, moved into this space.
    QdrPhysSpace::createWalls(0, 0, W, floorY(H), WALL_THICKNESS)->set_space(space);
    space->set_gravity(physkit::Vec2::weak(0, GRAVITY));
    rig.build(space, W, H, FREQUENCY, &DancerRig::bareBody,
              [](const physkit::PreCallback&) { return physkit::PreFlag::IGNORE; });
    return rig;
}

qdr::Ref<physkit::Body> DancerRig::piece(const Maker& make, Part part, double x, double y, double width,
                                         double height, physkit::BodyType type) {
    qdr::Ref<physkit::Body> body = make(Piece{part, x, y, width, height, type});
    // A maker may already have put the body into the space; one from bareBody comes with none and
    // is added here.
    if (body->get_space() != space) {
        body->set_space(space);
    }
    if (isBound(part)) {
        body->get_cbTypes().add(wallType);
    } else {
        // The face lands here as well and gets torsoType, so the listeners in build treat it as
        // torso.
        body->get_cbTypes().add(isArm(part) ? handType : torsoType);
        body->set_allowRotation(false);
    }
    body->set_position(physkit::Vec2::weak(x, y));
    if (isTorso(part)) {
        body->set_compound(torsoCompound);
    } else if (isArm(part)) {
        body->set_compound(part == Part::LEFT_ARM ? leftArmCompound : rightArmCompound);
    }
    return body;
}

// The joint pulls once the anchor on a and the origin of b are more than max apart; being soft, it
// can stretch further under load. anchorX belongs to a, so a is drawn to the opposite side of b:
// leftArm.front() with -48 is pulled towards x 688 when the chest is at 640.
void DancerRig::spring(const qdr::Ref<physkit::Body>& a, const qdr::Ref<physkit::Body>& b, double anchorX,
                       double max, double frequency) {
    qdr::Ref<physkit::DistanceJoint> j = qdr::make<physkit::DistanceJoint>(
        a, b, physkit::Vec2::weak(anchorX, 0), physkit::Vec2::weak(0, 0), 0, max);
    j->set_stiff(false);
    j->set_frequency(frequency);
    j->set_damping(DAMPING);
    j->set_space(space);
    joints.push_back(j);
}

void DancerRig::build(const qdr::Ref<physkit::Space>& space_, double W, double H, double frequency,
                      const Maker& make, const Handler& handler) {
    using physkit::BodyType;
    space = space_;
    torsoCompound = qdr::make<physkit::Compound>();
    leftArmCompound = qdr::make<physkit::Compound>();
    rightArmCompound = qdr::make<physkit::Compound>();
    for (const qdr::Ref<physkit::Compound>& c : {torsoCompound, leftArmCompound, rightArmCompound}) {
        c->set_space(space);
    }
    torsoType = qdr::make<physkit::CbType>();
    wallType = qdr::make<physkit::CbType>();
    handType = qdr::make<physkit::CbType>();

    // Every segment starts at one point; the springs and gravity pull the puppet into shape.
    torso.clear();
    joints.clear();
    for (int i = 0; i < NUM_TORSO; ++i) {
        // Index 0 is the base and index 9 the head. For 1280 x 720 the torso starts at (640, 528)
        // and the arms at (640, 536).
        const bool head = i == NUM_TORSO - 1;
        torso.push_back(piece(make, head ? Part::HEAD : Part::TORSO, W * 0.5, H * 0.8 - 48, SEGMENT_WIDTH,
                              head ? HEAD_HEIGHT : TORSO_HEIGHT, BodyType::DYNAMIC));
    }
    for (int i = 0; i + 1 < NUM_TORSO; ++i) {
        spring(torso[i], torso[i + 1], 0, 46, frequency);
    }

    leftArm.clear();
    rightArm.clear();
    for (int i = 0; i < NUM_ARM; ++i) {
        for (auto [arm, part] :
             {std::pair{&leftArm, Part::LEFT_ARM}, std::pair{&rightArm, Part::RIGHT_ARM}}) {
            arm->push_back(piece(make, part, W * 0.5, H * 0.8 - 40, HAND_SIZE, HAND_SIZE, BodyType::DYNAMIC));
        }
    }
    for (std::vector<qdr::Ref<physkit::Body>>* arm : {&leftArm, &rightArm}) {
        for (int i = 0; i + 1 < NUM_ARM; ++i) {
            spring((*arm)[i], (*arm)[i + 1], 0, 16, frequency);
        }
    }

    // The shoulders sit 48 pixels either side of the chest, the hands within reach of 288 out.
    const qdr::Ref<physkit::Body>& chest = torso[MID_POINT];
    spring(leftArm.front(), chest, -48, 2, frequency);
    spring(rightArm.front(), chest, 48, 2, frequency);
    // The last arm segments are the hands: with the chest at x 640, leftArm.back() is kept loosely
    // within 128 of x 928 and rightArm.back() within 128 of x 352.
    spring(leftArm.back(), chest, -288, 128, frequency);
    spring(rightArm.back(), chest, 288, 128, frequency);

    boundLeft = piece(make, Part::LEFT_BOUND, W * 0.5 - 154, H * 0.5, BOUND_WIDTH, H, BodyType::STATIC);
    boundRight = piece(make, Part::RIGHT_BOUND, W * 0.5 + 144, H * 0.5, BOUND_WIDTH, H, BodyType::STATIC);

    // Pins the base; the springs join the puppet's segments only to one another, so without this
    // gravity would pull it all down.
    torso.front()->set_allowMovement(false);

    listeners.clear();
    // Torso against inner wall is not listed, so handler is not asked about that pair.
    for (auto [a, b] : {std::pair{torsoType, torsoType}, std::pair{handType, wallType},
                        std::pair{handType, torsoType}, std::pair{handType, handType}}) {
        qdr::Ref<physkit::PreListener> l =
            qdr::make<physkit::PreListener>(physkit::InteractionType::COLLISION, a, b, handler, 0, true);
        l->set_space(space);
        listeners.push_back(l);
    }

    // The face comes last because it starts at the head's position; no spring holds it there.
    const qdr::Ref<physkit::Vec2> head = torso.back()->get_position();
    face = piece(make, Part::FACE, head->get_x(), head->get_y(), FACE_SIZE, FACE_SIZE, BodyType::KINEMATIC);
}

void DancerRig::followHead(physkit::Body& face, physkit::Body& head) {
    const qdr::Ref<physkit::Vec2> at = head.get_position();
    // The face moves by writing into the vector get_position returns, so that vector has to be the
    // body's own and not a copy.
    qdr::Ref<physkit::Vec2> position = face.get_position();
    position->set_x(at->get_x());
    position->set_y(at->get_y());
}

std::vector<qdr::Ref<physkit::Body>> DancerRig::segments() const {
    // Gives 42 bodies: 0 to 9 torso, 10 to 25 left arm, 26 to 41 right arm. The inner walls and
    // the face are left out.
    std::vector<qdr::Ref<physkit::Body>> all = torso;
    all.insert(all.end(), leftArm.begin(), leftArm.end());
    all.insert(all.end(), rightArm.begin(), rightArm.end());
    return all;
}
