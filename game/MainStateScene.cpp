// MainState's scene: what create builds (the dancer, the HUD, the strobes, the menu and game-over texts)
// and what destroy takes down. The rules of play, frame by frame, are in MainState.cpp.
#include "game/MainState.h"

#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/addons/QdrPhysKit.h"
#include "engine/addons/phys/QdrPhysSpace.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "engine/math/QdrRandom.h"
#include "engine/util/QdrAxes.h"
#include "engine/util/QdrColor.h"
#include "game/DancerRig.h"
#include "game/GraphicsCache.h"
#include "game/Reg.h"
#include "platform/assets/Assets.h"

#include <cmath>
#include <optional>
#include <utility>

namespace {

// A sprite of a picture kept for the program (GraphicsCache::asset).
qdr::Ref<QdrSprite> sprite(const char* id) {
    // Made at 0,0 because callers place it afterwards from its own width and height.
    return qdr::make<QdrSprite>(0, 0, GraphicsCache::asset(id));
}

// The atlas frames of a cached atlas, none when it cannot be read.
qdr::Ref<QdrFramesCollection> atlas(const char* key, const char* image, const char* description) {
    qdr::Ref<QdrGraphic> graphic = GraphicsCache::loadGraphicFromAtlas(key, image, description);
    // A missing atlas becomes null frames, which makeBox and the face hand straight to set_frames.
    return graphic ? qdr::Ref<QdrFramesCollection>(graphic->get_atlasFrames()) : nullptr;
}

// A text of the game's look: outlined in grey, 4 pixels thick.
qdr::Ref<QdrText> text(const std::string& value, std::int32_t size) {
    qdr::Ref<QdrText> t = qdr::make<QdrText>(0, 0, 0, value, size);
    t->setBorderStyle(QdrTextBorderStyle::OUTLINE, QdrColor(0xFF808080u), 4);
    return t;
}

// A burst of confetti from (x, -20), launched between the two angles (degrees).
qdr::Ref<QdrTypedEmitter<QdrParticle>> confetti(double x, double minAngle, double maxAngle) {
    // Only loads and configures the emitter; neither this nor create starts it. The two callers
    // mirror each other: the left one's 10 to 80 degrees become 180 - 80 = 100 to 180 - 10 = 170
    // on the right.
    auto e = qdr::make<QdrTypedEmitter<QdrParticle>>();
    e->loadParticles(GraphicsCache::asset(MainState::CONFETTI), 100, 16, true, true);
    e->x = x;
    e->y = -20;
    e->speed->set(1000, 3000);
    e->angularVelocity->set(-100, 100, -20, 20);
    e->acceleration->set(0, 500, 0, 1000, 0, 1000, 0, 2000);
    e->lifespan->set(100);
    e->alpha->set(1, 1, 0, 0);
    e->launchMode = QdrEmitterMode::CIRCLE;
    e->launchAngle->set(minAngle, maxAngle);
    return e;
}

} // namespace

// The list is built at the first call and the same vector is returned by reference from then on.
// The strobes are named one by one here while createStrobes loops over the whole STROBES array, so
// a strobe added there needs its own entry here.
const std::vector<std::string>& MainState::pictures() {
    static const std::vector<std::string> own{
        BACKGROUND,
        TorsoSegment::TORSO_ATLAS,
        TorsoSegment::HEAD_ATLAS,
        HandSegment::ATLAS,
        FACES,
        BOTTOM_GRADIENT,
        STROBES[0],
        STROBES[1],
        STROBES[2],
        HUD_BACK,
        ARROW_BOXES,
        RATING,
        RATING_POINTER,
        LOGO,
        CONFETTI,
        GAME_OVER,
    };
    return own;
}

// Order matters throughout: the colour and the physics space come before the dancer that uses
// them, and the strobes and button columns come before hudElements, which copies them. Keep the
// order of the add calls too when inserting a new piece.
void MainState::create() {
    QdrState::create();
    const double W = QdrG::width;
    const double H = QdrG::height;

    // Picked before createTorso, because a segment puts on the colour of Reg::djColorID while it
    // is constructed. The upper bound is the last index, so four colours give 0 to 3; an empty
    // list would give -1 and is skipped.
    if (QdrG::random && !Reg::djColors.empty()) {
        Reg::djColorID = QdrG::random->int_(0, static_cast<std::int32_t>(Reg::djColors.size()) - 1);
    }
    add(sprite(BACKGROUND));
    buildBeats();
    // The reference stays in musicAhead until destroy lets it go.
    musicAhead = platform::Assets::loadMusic(MUSIC);

    // The space must exist before createTorso, which passes it to the rig. The walls end at the
    // rig's floor height rather than at the bottom of the screen.
    QdrPhysSpace::init();
    QdrPhysSpace::createWalls(0, 0, W, DancerRig::floorY(H), DancerRig::WALL_THICKNESS);
    if (QdrPhysSpace::space) {
        QdrPhysSpace::space->set_gravity(physkit::Vec2::weak(0, DancerRig::GRAVITY));
    }
    // Taken from the point pool and given back in destroy. On a 1280 x 720 screen it lies at (640,
    // 576).
    anchor = QdrPoint::get(W * 0.5, H * 0.8);
    createTorso();

    audienceGroup = qdr::make<QdrTypedGroup<Cat>>(500);
    add(audienceGroup);
    add(sprite(BOTTOM_GRADIENT));
    // Kept for the whole life of the state, so destroy has to dispose it.
    airSpeed = physkit::Vec2::get(0, 0);
    createStrobes();
    createHUD();

    arrowGroup = qdr::make<QdrTypedGroup<Arrow>>(100);
    add(arrowGroup);
    arrowGlows = qdr::make<QdrTypedGroup<ArrowGlow>>(100);
    add(arrowGlows);

    rating = sprite(RATING);
    rating->set_x(W * 0.5 - rating->get_width() * 0.5);
    rating->set_y(24);
    add(rating);
    ratingPointer = sprite(RATING_POINTER);
    // The pointer starts at the left edge of the rating bar, 16 pixels above it, so at y = 24 - 16
    // = 8.
    ratingPointer->set_x(rating->get_x());
    ratingPointer->set_y(rating->get_y() - 16);
    add(ratingPointer);

    std::string multiText = "x1";
    // Pads "x1" with three spaces to a length of five.
    multiText.resize(5, ' ');
    score = text(scoreText(scoreValue), 48);
    score->set_color(static_cast<std::int32_t>(0xFFFFFFFFu));
    add(score);
    multi = text(multiText, 48);
    multi->set_color(static_cast<std::int32_t>(0xFFFFFFFFu));
    add(multi);
    // Placed only once both texts exist, since the multiplier starts 12 pixels after the score's
    // measured width: a score 200 wide puts it at 48 + 200 + 12 = 260. Both bottoms lie 48 pixels
    // above the screen's.
    score->set_x(48);
    score->set_y(H - 48 - score->get_height());
    multi->set_x(score->get_x() + score->get_width() + 12);
    multi->set_y(H - 48 - multi->get_height());

    // The pieces that start hidden together. The list holds further references to the same
    // sprites, so a change made through it shows in the members too. Both the visible flag and the
    // alpha are cleared, and showing a piece means raising both.
    hudElements.clear();
    hudElements.insert(hudElements.end(), strobes.begin(), strobes.end());
    hudElements.push_back(hud);
    hudElements.insert(hudElements.end(), leftButtons.begin(), leftButtons.end());
    hudElements.insert(hudElements.end(), rightButtons.begin(), rightButtons.end());
    hudElements.push_back(rating);
    hudElements.push_back(ratingPointer);
    for (const qdr::Ref<QdrSprite>& s : hudElements) {
        s->set_visible(false);
        s->set_alpha(0);
    }

    logo = sprite(LOGO);
    logo->set_x(W * 0.5 - logo->get_width() * 0.5);
    logo->set_y(12);
    add(logo);
    // The logo, the menu texts and the cursor start with alpha 0 but stay visible, unlike the HUD,
    // so raising the alpha is enough to show them.
    logo->set_alpha(0);

    for (const qdr::Ref<QdrText>& t : {score, multi}) {
        t->set_alpha(0);
        t->set_visible(false);
        hudElements.push_back(t);
    }

    // The three menu lines share one left edge, set by the width of "Begin", and are stacked up
    // from the bottom with 12 pixels between them. With H = 720 and texts 40 high their tops are
    // 552, 604 and 656.
    txtBegin = text("Begin", 32);
    txtBegin->set_x(W - 48 - txtBegin->get_width());
    txtBegin->set_y(H - 48 - 3 * txtBegin->get_height());
    add(txtBegin);
    txtBegin->set_alpha(0);
    txtCredits = text("Credits", 32);
    txtCredits->set_x(txtBegin->get_x());
    txtCredits->set_y(H - 36 - 2 * txtCredits->get_height());
    add(txtCredits);
    txtCredits->set_alpha(0);
    txtExit = text("Quit", 32);
    txtExit->set_x(txtBegin->get_x());
    txtExit->set_y(H - 24 - txtExit->get_height());
    add(txtExit);
    txtExit->set_alpha(0);

    // The rating pointer's picture again, turned a quarter. It stands left of "Begin" and is
    // centred on that line's height.
    cursor = sprite(RATING_POINTER);
    cursor->set_angle(-90);
    cursor->set_x(txtBegin->get_x() - cursor->get_width());
    cursor->set_y(txtBegin->get_y() - cursor->get_height() * 0.5 + txtBegin->get_height() * 0.5);
    cursor->set_alpha(0);
    add(cursor);

    // Both emitters sit 20 pixels outside their side of the screen.
    confettiLeft = confetti(-20, 10, 80);
    add(confettiLeft);
    confettiRight = confetti(W + 20, 100, 170);
    add(confettiRight);

    gameOverLogo = sprite(GAME_OVER);
    // Centres on both axes, but the set_y below replaces the vertical result, so only the
    // horizontal centring remains. The retry text is placed the same way.
    gameOverLogo->screenCenter(QdrAxes::XY);
    gameOverLogo->set_visible(false);
    gameOverLogo->set_alpha(0);
    gameOverLogo->set_y(32);
    add(gameOverLogo);
    txtRetry = text("Retry?", 32);
    txtRetry->screenCenter(QdrAxes::XY);
    txtRetry->set_y(H - 48 - txtRetry->get_height());
    txtRetry->set_visible(false);
    txtRetry->set_alpha(0);
    add(txtRetry);

    // A two-second fade from black whose callback sets finishedFadeIn. The callback captures this
    // state.
    if (QdrG::camera) {
        QdrG::camera->fade(static_cast<std::int32_t>(0xFF000000u), 2.0, true,
                           [this] { finishedFadeIn = true; });
    }
}

void MainState::createHUD() {
    const double W = QdrG::width;
    hud = sprite(HUD_BACK);
    add(hud);
    leftButtons.clear();
    rightButtons.clear();
    struct Direction {
        const char* off;
        const char* on;
        const char* good;
    };
    // The index is the column, from left to right, on both sides of the screen: entry 0 is the
    // leftmost box of each group of four.
    static const Direction directions[] = {
        {"ArrowBoxLeft.png", "ArrowBoxLeft_Glow.png", "ArrowBoxLeft_Goal.png"},
        {"ArrowBoxUp.png", "ArrowBoxUp_Glow.png", "ArrowBoxUp_Goal.png"},
        {"ArrowBoxDown.png", "ArrowBoxDown_Glow.png", "ArrowBoxDown_Goal.png"},
        {"ArrowBoxRight.png", "ArrowBoxRight_Glow.png", "ArrowBoxRight_Goal.png"},
    };
    // "off" is already playing when the box is returned, and the callers then space the columns by
    // its width. "good" repeats one frame ten times at 16 a second, so it holds for 10 / 16 =
    // 0.625 seconds.
    auto makeBox = [](const Direction& d) {
        qdr::Ref<QdrSprite> b = qdr::make<QdrSprite>();
        b->set_frames(atlas("arrow_boxes", ARROW_BOXES, ARROW_BOXES_DESCRIPTION));
        b->animation->addByNames("off", {d.off, d.off}, 60, false);
        b->animation->addByNames("on", {d.on, d.on}, 60, false);
        b->animation->addByNames("good", std::vector<std::string>(10, d.good), 16, false);
        b->animation->play("off");
        b->set_y(288);
        return b;
    };
    for (int k = 0; k < 4; ++k) {
        qdr::Ref<QdrSprite> b = makeBox(directions[k]);
        // Each step is a box width plus 3: boxes 96 wide start at 48, 147, 246 and 345.
        b->set_x(48 + k * (b->get_width() + 3));
        leftButtons.push_back(b);
        add(b);
    }
    // Made right to left, stored left to right like the left column.
    rightButtons.resize(4);
    for (int k = 0; k < 4; ++k) {
        qdr::Ref<QdrSprite> b = makeBox(directions[3 - k]);
        // The first box made is the right arrow, whose right edge is 48 pixels from the screen's.
        // With W = 1280 and boxes 96 wide the positions run 1136, 1037, 938, 839, and the index 3
        // - k puts them back in left-to-right order.
        b->set_x(W - 48 - b->get_width() - k * (b->get_width() + 3));
        rightButtons[static_cast<std::size_t>(3 - k)] = b;
        add(b);
    }
}

// The rig decides which pieces there are and in what order; make turns each into a sprite and
// returns its body. The order of the calls is the order of torso, leftArm and rightArm, which the
// lookups after the build rely on.
void MainState::createTorso() {
    using Part = DancerRig::Part;
    torso.clear();
    leftArm.clear();
    rightArm.clear();
    // Each piece of the rig is the body of one of the state's sprites, added to the state as it is made.
    auto make = [this](const DancerRig::Piece& piece) -> qdr::Ref<physkit::Body> {
        switch (piece.part) {
        case Part::TORSO:
        case Part::HEAD: {
            qdr::Ref<TorsoSegment> t = qdr::make<TorsoSegment>(false, piece.part == Part::HEAD);
            torso.push_back(t);
            add(t);
            return t->body;
        }
        case Part::LEFT_ARM:
        case Part::RIGHT_ARM: {
            qdr::Ref<HandSegment> h = qdr::make<HandSegment>();
            (piece.part == Part::LEFT_ARM ? leftArm : rightArm).push_back(h);
            add(h);
            return h->body;
        }
        case Part::LEFT_BOUND:
        case Part::RIGHT_BOUND: {
            // A reference to the member itself, so the code below fills whichever bound this piece
            // is.
            qdr::Ref<QdrPhysSprite>& wall = piece.part == Part::LEFT_BOUND ? bound_left : bound_right;
            wall = qdr::make<QdrPhysSprite>(piece.x, piece.y, std::nullopt, false, false);
            wall->createRectangularBody(piece.width, piece.height, piece.type);
            wall->body->setShapeMaterials(DancerRig::material(piece.part));
            // Hides the sprite only; its body is still returned to the rig.
            wall->set_visible(false);
            add(wall);
            return wall->body;
        }
        case Part::FACE:
            face = qdr::make<QdrPhysSprite>();
            face->set_frames(atlas("faces", FACES, FACES_DESCRIPTION));
            face->animation->randomFrame();
            face->createRectangularBody(piece.width, piece.height, piece.type);
            face->body->setShapeMaterials(DancerRig::material(piece.part));
            add(face);
            return face->body;
        }
        return nullptr;
    };
    // The rig is a local, so whatever the state needs later is copied out of it below.
    DancerRig rig;
    rig.build(QdrPhysSpace::space, QdrG::width, QdrG::height, frequency, make,
              [this](const physkit::PreCallback& cb) { return ignoreCollision(cb); });
    midPoint = torso[DancerRig::MID_POINT];
    // The hand is the last segment made for its arm. The rig must make at least one piece per arm,
    // as back() on an empty vector is undefined.
    leftHand = leftArm.back();
    rightHand = rightArm.back();
    torsoType = rig.torsoType;
    wallType = rig.wallType;
    handType = rig.handType;
    torsoCompound = rig.torsoCompound;
    leftArmCompound = rig.leftArmCompound;
    rightArmCompound = rig.rightArmCompound;
    _listeners = rig.listeners;
}

// Refuses whatever pair it is asked about; choosing the pairs is left to the callback types of the
// listeners.
physkit::PreFlag MainState::ignoreCollision(const physkit::PreCallback& /*callback*/) {
    return physkit::PreFlag::IGNORE;
}

// Makes the whole left set first, then the right set. Each strobe is centred on its top corner of
// the screen: one 400 wide starts at x = -200 on the left and W - 200 on the right.
void MainState::createStrobes() {
    strobes.clear();
    const double W = QdrG::width;
    for (int side = 0; side < 2; ++side) {
        for (const char* id : STROBES) {
            qdr::Ref<QdrSprite> s = sprite(id);
            if (side == 0) {
                s->set_x(-s->get_width() * 0.5);
            } else {
                s->set_x(W - s->get_width() * 0.5);
                s->set_flipX(true);
            }
            s->set_y(-s->get_height() * 0.5);
            s->set_angle(QdrG::random->float_(0, 360));
            s->set_alpha(0);
            // Spins at a multiple of 30, from 60 to 300.
            s->angularVelocity = QdrG::random->int_(2, 10) * 30.0;
            add(s);
            strobes.push_back(s);
        }
    }
}

// Takes down in a fixed order: listeners off the space, pooled values back, the state's own
// references dropped, and the base class last.
void MainState::destroy() {
    // A space that outlives the state (no switch dropped it) must not call back into it.
    for (const qdr::Ref<physkit::PreListener>& l : _listeners) {
        l->set_space(nullptr);
    }
    _listeners.clear();
    musicAhead = nullptr;
    // Pooled values go back, once per state.
    if (anchor) {
        anchor->put();
        // Cleared so that a second destroy does not give the same point back twice.
        anchor = nullptr;
    }
    if (airSpeed) {
        airSpeed->dispose();
        airSpeed = nullptr;
    }
    torso.clear();
    leftArm.clear();
    rightArm.clear();
    leftHand = nullptr;
    rightHand = nullptr;
    midPoint = nullptr;
    bound_left = nullptr;
    bound_right = nullptr;
    face = nullptr;
    torsoCompound = nullptr;
    leftArmCompound = nullptr;
    rightArmCompound = nullptr;
    torsoType = nullptr;
    wallType = nullptr;
    handType = nullptr;
    leftButtons.clear();
    rightButtons.clear();
    strobes.clear();
    hudElements.clear();
    hud = nullptr;
    rating = nullptr;
    ratingPointer = nullptr;
    logo = nullptr;
    arrowGroup = nullptr;
    arrowGlows = nullptr;
    audienceGroup = nullptr;
    score = nullptr;
    multi = nullptr;
    cursor = nullptr;
    txtBegin = nullptr;
    txtCredits = nullptr;
    txtExit = nullptr;
    confettiLeft = nullptr;
    confettiRight = nullptr;
    gameOverLogo = nullptr;
    txtRetry = nullptr;
    QdrState::destroy();
}
