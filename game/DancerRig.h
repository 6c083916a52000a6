#pragma once

#include "core/Ref.h"
#include "engine/addons/QdrPhysKit.h"

#include <cstdint>
#include <functional>
#include <vector>

// The dancer's physics in one place: its numbers and how its bodies are joined, filtered and pinned. The
// game's puppet (`MainState::createTorso`) builds it from its segment sprites; the physics tests and the
// step bench build the same rig from bare bodies, so a change to the puppet reaches all three.
class DancerRig {
public:
    static constexpr std::int32_t NUM_TORSO = 10;
    static constexpr std::int32_t NUM_ARM = 16;
    // The torso segment the arms hang from.
    static constexpr std::int32_t MID_POINT = 7;
    static constexpr double FREQUENCY = 60.0;
    static constexpr double DAMPING = 1.0;
    static constexpr double GRAVITY = 500.0;

    // Box sizes: every torso segment is as wide as the head.
    static constexpr double SEGMENT_WIDTH = 96;
    static constexpr double TORSO_HEIGHT = 48;
    static constexpr double HEAD_HEIGHT = 96;
    static constexpr double HAND_SIZE = 32;
    static constexpr double FACE_SIZE = 96;
    static constexpr double BOUND_WIDTH = 10;

    // The numbers of a `physkit::Material`, in its constructor's order.
    struct MaterialNumbers {
        double elasticity;
        double dynamicFriction;
        double staticFriction;
        double density;
        double rollingFriction;
    };
    // Torso and arm segments.
    static constexpr MaterialNumbers SEGMENT_MATERIAL{0.2, 1, 1.4, 0.1, 0.01};
    // The inner walls and the face: a physics sprite's default material.
    static constexpr MaterialNumbers PLAIN_MATERIAL{1, 0.2, 0.4, 1, 0.001};

    // The screen walls around (0, 0)-(W, floorY(H)), this thick.
    static constexpr double WALL_THICKNESS = 50;
    static double floorY(double H) { return H * 0.8 + 10; }

    enum class Part { TORSO, HEAD, LEFT_ARM, RIGHT_ARM, LEFT_BOUND, RIGHT_BOUND, FACE };
    // One body the rig asks for: its part, where it goes, and its box.
    struct Piece {
        Part part;
        double x;
        double y;
        double width;
        double height;
        physkit::BodyType type;
    };
    // Makes the body of a piece (the game wraps it in its sprite and adds that to the state).
    using Maker = std::function<qdr::Ref<physkit::Body>(const Piece&)>;
    using Handler = std::function<physkit::PreFlag(const physkit::PreCallback&)>;

    static qdr::Ref<physkit::Material> material(Part part);
    // A box body of the piece's size, type and material at its place, in no space.
    static qdr::Ref<physkit::Body> bareBody(const Piece& piece);
    // The rig alone in a space of its own (W x H screen, the game's screen walls and gravity), from bare
    // bodies, its listeners ignoring every contact they see.
    static DancerRig standalone(double W = 1280, double H = 720);

    // Builds the rig in `space` for a W x H screen, in the game's order: compounds, callback types, the
    // torso and its springs, the arms and theirs, shoulders and hands, the inner walls, the pinned base,
    // the four pre-listeners (`handler` answers them), the face on the head.
    void build(const qdr::Ref<physkit::Space>& space, double W, double H, double frequency, const Maker& make,
               const Handler& handler);
    // What the game does before drawing: the face's body goes onto the head's.
    static void followHead(physkit::Body& face, physkit::Body& head);

    // All segment bodies: torso bottom up, then the left arm, then the right, shoulder first.
    std::vector<qdr::Ref<physkit::Body>> segments() const;

    qdr::Ref<physkit::Space> space;
    std::vector<qdr::Ref<physkit::Body>> torso;
    std::vector<qdr::Ref<physkit::Body>> leftArm;
    std::vector<qdr::Ref<physkit::Body>> rightArm;
    qdr::Ref<physkit::Body> boundLeft;
    qdr::Ref<physkit::Body> boundRight;
    qdr::Ref<physkit::Body> face;
    std::vector<qdr::Ref<physkit::DistanceJoint>> joints;
    std::vector<qdr::Ref<physkit::PreListener>> listeners;
    qdr::Ref<physkit::CbType> torsoType;
    qdr::Ref<physkit::CbType> wallType;
    qdr::Ref<physkit::CbType> handType;
    qdr::Ref<physkit::Compound> torsoCompound;
    qdr::Ref<physkit::Compound> leftArmCompound;
    qdr::Ref<physkit::Compound> rightArmCompound;

private:
    qdr::Ref<physkit::Body> piece(const Maker& make, Part part, double x, double y, double width,
                                  double height, physkit::BodyType type);
    void spring(const qdr::Ref<physkit::Body>& a, const qdr::Ref<physkit::Body>& b, double anchorX,
                double max, double frequency);
};
