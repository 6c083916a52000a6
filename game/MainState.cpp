#include "game/MainState.h"

#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/addons/QdrPhysKit.h"
#include "engine/addons/phys/QdrPhysSpace.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "engine/input/QdrInputState.h"
#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "engine/input/gamepad/QdrGamepadManager.h"
#include "engine/input/keyboard/QdrKey.h"
#include "engine/input/keyboard/QdrKeyboard.h"
#include "engine/math/QdrRandom.h"
#include "game/GraphicsCache.h"
#include "game/Reg.h"
#include "platform/assets/Assets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

namespace {

Ref<QdrSprite> sprite(const char* id) {
    return qdr::make<QdrSprite>(0, 0, QdrGraphicAsset(std::string(id)));
}

// The atlas frames of a cached atlas, none when it cannot be read.
Ref<QdrFramesCollection> atlas(const char* key, const char* image, const char* description) {
    Ref<QdrGraphic> graphic = GraphicsCache::loadGraphicFromAtlas(key, image, description);
    return graphic ? Ref<QdrFramesCollection>(graphic->get_atlasFrames()) : nullptr;
}

bool padHas(std::int32_t id, std::int32_t state) {
    return QdrG::gamepads && QdrG::gamepads->anyHasState(id, state);
}

bool keyHas(std::int32_t key, std::int32_t state) {
    return QdrG::keys && QdrG::keys->checkKeyArrayState(std::vector<std::int32_t>{key}, state);
}

void setBodyPosition(physkit::Body& body, double x, double y) {
    body.set_position(physkit::Vec2::weak(x, y));
}

} // namespace

double MainState::beatTime(const std::string& field) {
    const char* begin = field.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    return end == begin ? std::numeric_limits<double>::quiet_NaN() : v;
}

std::vector<std::string> MainState::readBeats(std::string_view text) {
    std::vector<std::string> kept;
    double last = 0.0;
    auto consider = [&](std::string_view line) {
        const std::string first(line.substr(0, line.find('\t')));
        const double v = beatTime(first);
        if (v > last + 1.0) {
            last = v;
            kept.push_back(first);
        }
    };
    // Lines end at CR LF, CR or LF; spaces and tabs beside a line break go with it.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            continue;
        }
        std::size_t end = i;
        while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) {
            --end;
        }
        consider(text.substr(start, end - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
        while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) {
            ++start;
        }
        i = start - 1;
    }
    consider(text.substr(std::min(start, text.size())));
    return kept;
}

void MainState::buildBeats() {
    BaseLeftBeats = readBeats(platform::Assets::getText("assets/data/LEFT_CHANNEL.txt").value_or(""));
    BaseRightBeats = readBeats(platform::Assets::getText("assets/data/RIGHT_CHANNEL.txt").value_or(""));
    PreLeftBeats.clear();
    PreRightBeats.clear();
    LeftBeats.clear();
    RightBeats.clear();
}

void MainState::create() {
    QdrState::create();
    const double W = QdrG::width;
    const double H = QdrG::height;

    if (QdrG::random && !Reg::djColors.empty()) {
        Reg::djColorID = QdrG::random->int_(0, static_cast<std::int32_t>(Reg::djColors.size()) - 1);
    }
    add(sprite("assets/images/bg.jpg"));
    buildBeats();

    QdrPhysSpace::init();
    QdrPhysSpace::createWalls(0, 0, W, H * 0.8 + 10, 50);
    if (QdrPhysSpace::space) {
        QdrPhysSpace::space->set_gravity(physkit::Vec2::weak(0, 500));
    }
    anchor = QdrPoint::get(W * 0.5, H * 0.8);
    createTorso();

    add(sprite("assets/images/BG_Bottom_Gradient.png"));
    airSpeed = physkit::Vec2::get(0, 0);
    createStrobes();
    createHUD();

    rating = sprite("assets/images/rating.png");
    rating->set_x(W * 0.5 - rating->get_width() * 0.5);
    rating->set_y(24);
    add(rating);
    ratingPointer = sprite("assets/images/rating_pointer.png");
    ratingPointer->set_x(rating->get_x());
    ratingPointer->set_y(rating->get_y() - 16);
    add(ratingPointer);

    for (const Ref<QdrSprite>& s : strobes) {
        hudElements.push_back(s);
    }
    hudElements.push_back(hud);
    hudElements.insert(hudElements.end(), leftButtons.begin(), leftButtons.end());
    hudElements.insert(hudElements.end(), rightButtons.begin(), rightButtons.end());
    hudElements.push_back(rating);
    hudElements.push_back(ratingPointer);
    for (const Ref<QdrSprite>& s : hudElements) {
        s->set_visible(false);
        s->set_alpha(0);
    }

    logo = sprite("assets/images/LOGO.png");
    logo->set_x(W * 0.5 - logo->get_width() * 0.5);
    logo->set_y(12);
    add(logo);

    if (QdrG::camera) {
        QdrG::camera->fade(static_cast<std::int32_t>(0xFF000000u), 2.0, true,
                           [this] { finishedFadeIn = true; });
    }
}

void MainState::createHUD() {
    const double W = QdrG::width;
    hud = sprite("assets/images/hud_back.png");
    add(hud);
    leftButtons.clear();
    rightButtons.clear();
    struct Direction {
        const char* off;
        const char* on;
        const char* good;
    };
    static const Direction directions[] = {
        {"ArrowBoxLeft.png", "ArrowBoxLeft_Glow.png", "ArrowBoxLeft_Goal.png"},
        {"ArrowBoxUp.png", "ArrowBoxUp_Glow.png", "ArrowBoxUp_Goal.png"},
        {"ArrowBoxDown.png", "ArrowBoxDown_Glow.png", "ArrowBoxDown_Goal.png"},
        {"ArrowBoxRight.png", "ArrowBoxRight_Glow.png", "ArrowBoxRight_Goal.png"},
    };
    auto makeBox = [](const Direction& d) {
        Ref<QdrSprite> b = qdr::make<QdrSprite>();
        b->set_frames(atlas("arrow_boxes", "assets/images/arrow_boxes.png", "assets/images/arrow_boxes.xml"));
        b->animation->addByNames("off", {d.off, d.off}, 60, false);
        b->animation->addByNames("on", {d.on, d.on}, 60, false);
        b->animation->addByNames("good", std::vector<std::string>(10, d.good), 16, false);
        b->animation->play("off");
        b->set_y(288);
        return b;
    };
    for (int k = 0; k < 4; ++k) {
        Ref<QdrSprite> b = makeBox(directions[k]);
        b->set_x(48 + k * (b->get_width() + 3));
        leftButtons.push_back(b);
        add(b);
    }
    // Made right to left, stored left to right like the left column.
    for (int k = 0; k < 4; ++k) {
        Ref<QdrSprite> b = makeBox(directions[3 - k]);
        b->set_x(W - 48 - b->get_width() - k * (b->get_width() + 3));
        rightButtons.insert(rightButtons.begin(), b);
        add(b);
    }
}

void MainState::createTorso() {
    using physkit::BodyType;
    const double W = QdrG::width;
    const double H = QdrG::height;
    const Ref<physkit::Space>& space = QdrPhysSpace::space;

    torsoCompound = qdr::make<physkit::Compound>();
    leftArmCompound = qdr::make<physkit::Compound>();
    rightArmCompound = qdr::make<physkit::Compound>();
    for (const Ref<physkit::Compound>& c : {torsoCompound, leftArmCompound, rightArmCompound}) {
        c->set_space(space);
    }
    torsoType = qdr::make<physkit::CbType>();
    wallType = qdr::make<physkit::CbType>();
    handType = qdr::make<physkit::CbType>();

    auto spring = [&](const Ref<physkit::Body>& a, const Ref<physkit::Body>& b, double anchorX, double max) {
        Ref<physkit::DistanceJoint> j = qdr::make<physkit::DistanceJoint>(
            a, b, physkit::Vec2::weak(anchorX, 0), physkit::Vec2::weak(0, 0), 0, max);
        j->set_stiff(false);
        j->set_frequency(frequency);
        j->set_space(space);
    };

    torso.clear();
    for (int i = 0; i < NUM_TORSO; ++i) {
        Ref<TorsoSegment> t = qdr::make<TorsoSegment>(false, i == NUM_TORSO - 1);
        t->body->get_cbTypes().add(torsoType);
        t->body->set_allowRotation(false);
        torso.push_back(t);
        add(t);
        setBodyPosition(*t->body, W * 0.5, H * 0.8 - 48);
        t->body->set_compound(torsoCompound);
    }
    for (int i = 0; i + 1 < NUM_TORSO; ++i) {
        spring(torso[i]->body, torso[i + 1]->body, 0, 46);
    }

    leftArm.clear();
    rightArm.clear();
    for (int i = 0; i < NUM_ARM; ++i) {
        for (auto [arm, compound] :
             {std::pair{&leftArm, leftArmCompound}, std::pair{&rightArm, rightArmCompound}}) {
            Ref<HandSegment> h = qdr::make<HandSegment>();
            h->body->get_cbTypes().add(handType);
            h->body->set_allowRotation(false);
            arm->push_back(h);
            add(h);
            setBodyPosition(*h->body, W * 0.5, H * 0.8 - 40);
            h->body->set_compound(compound);
        }
    }
    for (std::vector<Ref<HandSegment>>* arm : {&leftArm, &rightArm}) {
        for (int i = 0; i + 1 < NUM_ARM; ++i) {
            spring((*arm)[i]->body, (*arm)[i + 1]->body, 0, 16);
        }
    }

    midPoint = torso[7];
    leftHand = leftArm.back();
    rightHand = rightArm.back();
    spring(leftArm[0]->body, midPoint->body, -48, 2);
    spring(rightArm[0]->body, midPoint->body, 48, 2);
    spring(leftHand->body, midPoint->body, -288, 128);
    spring(rightHand->body, midPoint->body, 288, 128);

    for (auto [wall, x] : {std::pair{&bound_left, W * 0.5 - 154}, std::pair{&bound_right, W * 0.5 + 144}}) {
        *wall = qdr::make<QdrPhysSprite>(x, H * 0.5, std::nullopt, false, false);
        (*wall)->createRectangularBody(10, H, BodyType::STATIC);
        (*wall)->body->set_space(space);
        (*wall)->set_visible(false);
        (*wall)->body->get_cbTypes().add(wallType);
        add(*wall);
    }

    torso[0]->body->set_allowMovement(false);

    _listeners.clear();
    for (auto [a, b] : {std::pair{torsoType, torsoType}, std::pair{handType, wallType},
                        std::pair{handType, torsoType}, std::pair{handType, handType}}) {
        Ref<physkit::PreListener> l = qdr::make<physkit::PreListener>(
            physkit::InteractionType::COLLISION, a, b,
            [this](const physkit::PreCallback& cb) { return ignoreCollision(cb); }, 0, true);
        l->set_space(space);
        _listeners.push_back(l);
    }

    face = qdr::make<QdrPhysSprite>();
    face->set_frames(atlas("faces", "assets/images/faces.png", "assets/images/faces.xml"));
    face->animation->randomFrame();
    face->createRectangularBody(96, 96, BodyType::KINEMATIC);
    face->body->get_cbTypes().add(torsoType);
    face->body->set_allowRotation(false);
    const Ref<physkit::Vec2> head = torso.back()->body->get_position();
    setBodyPosition(*face->body, head->get_x(), head->get_y());
    add(face);
}

physkit::PreFlag MainState::ignoreCollision(const physkit::PreCallback& /*callback*/) {
    return physkit::PreFlag::IGNORE;
}

void MainState::changeColor() {
    ++Reg::djColorID;
    if (Reg::djColorID >= static_cast<std::int32_t>(Reg::djColors.size())) {
        Reg::djColorID = 0;
    }
    for (const Ref<TorsoSegment>& t : torso) {
        t->changeColor(Reg::djColorID);
    }
    for (const std::vector<Ref<HandSegment>>* arm : {&leftArm, &rightArm}) {
        for (const Ref<HandSegment>& h : *arm) {
            h->changeColor(Reg::djColorID);
        }
    }
}

QdrSprite* MainState::box(std::int32_t side, std::int32_t button) const {
    const std::vector<Ref<QdrSprite>>& column = side == 0 ? leftButtons : rightButtons;
    if (button < 0 || static_cast<std::size_t>(button) >= column.size()) {
        return nullptr;
    }
    return column[static_cast<std::size_t>(button)].get();
}

void MainState::blowWind(double elapsed) {
    if (starting) {
        starting = false;
        airTimer = 0;
    } else {
        QdrRandom& random = *QdrG::random;
        airTimer -= elapsed;
        if (airTimer <= 0) {
            airTimer = random.int_(1, 5) * 0.1;
            airSpeed->set_y(-(random.int_(4, 12) * 15));
        }
        const double step = random.int_(1, 5) * 0.05;
        const double sign = random.float_(0, 100) < 50 ? 1 : -1;
        airSpeed->set_x(std::clamp(airSpeed->get_x() + sign * step, -XAIR_MAX, XAIR_MAX));
    }
    if (!torso.empty() && torso.back()->body) {
        torso.back()->body->applyImpulse(airSpeed, nullptr, false);
    }
}

void MainState::kickHands() {
    struct Kick {
        std::int32_t stick;
        std::int32_t key;
        double vx;
        double vy;
        std::int32_t button;
    };
    using Pad = QdrGamepadInputID;
    // Up before down before left before right; the first that holds kicks.
    static const Kick viewerLeft[] = {
        {Pad::LEFT_STICK_DIGITAL_UP, QdrKey::W, 0, -MOVE_SPEED, 1},
        {Pad::LEFT_STICK_DIGITAL_DOWN, QdrKey::S, 0, MOVE_SPEED, 2},
        {Pad::LEFT_STICK_DIGITAL_LEFT, QdrKey::A, -MOVE_SPEED, 0, 0},
        {Pad::LEFT_STICK_DIGITAL_RIGHT, QdrKey::D, MOVE_SPEED, 0, 3},
    };
    static const Kick viewerRight[] = {
        {Pad::RIGHT_STICK_DIGITAL_UP, QdrKey::UP, 0, -MOVE_SPEED, 1},
        {Pad::RIGHT_STICK_DIGITAL_DOWN, QdrKey::DOWN, 0, MOVE_SPEED, 2},
        {Pad::RIGHT_STICK_DIGITAL_LEFT, QdrKey::LEFT, -MOVE_SPEED, 0, 0},
        {Pad::RIGHT_STICK_DIGITAL_RIGHT, QdrKey::RIGHT, MOVE_SPEED, 0, 3},
    };
    auto chain = [this](const Kick(&kicks)[4], HandSegment* hand, std::int32_t side) {
        for (const Kick& k : kicks) {
            if (!padHas(k.stick, QdrInputState::PRESSED) && !keyHas(k.key, QdrInputState::JUST_RELEASED)) {
                continue;
            }
            if (hand && hand->body) {
                hand->body->set_velocity(physkit::Vec2::weak(k.vx, k.vy));
            }
            QdrSprite* b = box(side, k.button);
            if (b && b->animation->get_name() != std::optional<std::string>("good")) {
                b->animation->play("on", true);
            }
            return;
        }
    };
    chain(viewerLeft, rightHand.get(), 0);
    chain(viewerRight, leftHand.get(), 1);
}

void MainState::createStrobes() {
    strobes.clear();
    const double W = QdrG::width;
    const char* pictures[] = {"assets/images/strobe_blue.png", "assets/images/strobe_pink.png",
                              "assets/images/strobe_yellow.png"};
    for (int side = 0; side < 2; ++side) {
        for (const char* id : pictures) {
            Ref<QdrSprite> s = sprite(id);
            if (side == 0) {
                s->set_x(-s->get_width() * 0.5);
            } else {
                s->set_x(W - s->get_width() * 0.5);
                s->set_flipX(true);
            }
            s->set_y(-s->get_height() * 0.5);
            s->set_angle(QdrG::random->float_(0, 360));
            s->set_alpha(0);
            s->angularVelocity = QdrG::random->int_(2, 10) * 30.0;
            add(s);
            strobes.push_back(s);
        }
    }
}

void MainState::update(double elapsed) {
    for (const std::vector<Ref<QdrSprite>>* column : {&leftButtons, &rightButtons}) {
        for (const Ref<QdrSprite>& b : *column) {
            if (b->animation->get_finished()) {
                b->animation->play("off");
            }
        }
    }
    if (preGame) {
    } else if (gameOver) {
    } else {
        blowWind(elapsed);
        kickHands();
    }
    QdrState::update(elapsed);
}

void MainState::draw() {
    if (face && face->body && !torso.empty() && torso.back()->body) {
        const Ref<physkit::Vec2> head = torso.back()->body->get_position();
        Ref<physkit::Vec2> position = face->body->get_position();
        position->set_x(head->get_x());
        position->set_y(head->get_y());
    }
    QdrState::draw();
}

void MainState::destroy() {
    // A space that outlives the state (no switch dropped it) must not call back into it.
    for (const Ref<physkit::PreListener>& l : _listeners) {
        l->set_space(nullptr);
    }
    _listeners.clear();
    // Pooled values go back, once per state.
    if (anchor) {
        anchor->put();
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
    QdrState::destroy();
}

void MainState::goodButton(std::int32_t /*button*/, std::int32_t /*side*/) {}

void MainState::badButton() {}
