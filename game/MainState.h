#pragma once

#include "core/Ref.h"
#include "engine/QdrSprite.h"
#include "engine/QdrState.h"
#include "engine/addons/QdrPhysKit.h"
#include "engine/addons/phys/QdrPhysSprite.h"
#include "engine/math/QdrPoint.h"
#include "game/HandSegment.h"
#include "game/TorsoSegment.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The game's one play state: the scene, the menu, play and game over, chosen each frame by its flags.
// The dancer is a ragdoll of physics segments hanging from its pinned base between two inner walls.
class MainState : public QdrState {
public:
    static constexpr std::int32_t NUM_TORSO = 10;
    static constexpr std::int32_t NUM_ARM = 16;
    static constexpr double XAIR_MAX = 1.0;
    static constexpr double MOVE_SPEED = 2000.0;

    MainState() = default;
    void construct(std::int32_t maxSize_ = 0) { QdrState::construct(maxSize_); }
    const QdrClass* get_qdrClass() const override;

    void create() override;
    void update(double elapsed) override;
    void draw() override;
    void destroy() override;

    // The next dancer colour on every segment (the face keeps its own).
    virtual void changeColor();
    virtual void createStrobes();
    virtual void createHUD();
    virtual void buildBeats();
    // Reports from the arrows: a hit of lane (button, side), and a miss.
    virtual void goodButton(std::int32_t button, std::int32_t side);
    virtual void badButton();
    virtual void createTorso();
    // The handler of the puppet's pre-collision listeners: the pair passes through each other.
    virtual physkit::PreFlag ignoreCollision(const physkit::PreCallback& callback);

    // The start-time fields of a beat list that survive thinning: a beat is kept only when it comes more
    // than one second after the last kept one (the first must lie beyond 1.0 s).
    static std::vector<std::string> readBeats(std::string_view text);
    // The leading decimal number of a field (as a C number reader takes it), NaN when there is none.
    static double beatTime(const std::string& field);

    double frequency = 60.0;
    double damping = 1.0;
    std::vector<Ref<TorsoSegment>> torso;
    Ref<QdrPoint> anchor;
    Ref<physkit::CbType> torsoType;
    Ref<physkit::CbType> wallType;
    Ref<physkit::CbType> handType;
    double airTimer = 0;
    Ref<physkit::Vec2> airSpeed;
    Ref<HandSegment> leftHand;
    Ref<HandSegment> rightHand;
    bool starting = true;
    Ref<QdrPhysSprite> bound_left;
    Ref<QdrPhysSprite> bound_right;
    std::vector<Ref<HandSegment>> leftArm;
    std::vector<Ref<HandSegment>> rightArm;
    Ref<physkit::Compound> torsoCompound;
    Ref<physkit::Compound> leftArmCompound;
    Ref<physkit::Compound> rightArmCompound;
    Ref<TorsoSegment> midPoint;
    std::vector<std::string> BaseLeftBeats;
    std::vector<std::string> BaseRightBeats;
    std::vector<std::string> PreLeftBeats;
    std::vector<std::string> PreRightBeats;
    std::vector<std::string> LeftBeats;
    std::vector<std::string> RightBeats;
    std::vector<Ref<QdrSprite>> leftButtons;
    std::vector<Ref<QdrSprite>> rightButtons;
    Ref<QdrPhysSprite> face;
    Ref<QdrSprite> rating;
    Ref<QdrSprite> ratingPointer;
    std::int32_t ratingValue = 20;
    std::vector<Ref<QdrSprite>> strobes;
    double strobeTimer = 0;
    bool gameOver = false;
    std::int32_t scoreValue = 0;
    std::int32_t multiValue = 1;
    bool preGame = true;
    Ref<QdrSprite> hud;
    bool finishedFadeIn = false;
    std::vector<Ref<QdrSprite>> hudElements;
    Ref<QdrSprite> logo;
    double colorTimer = 0;

private:
    // The box of column `side` (0 left) and direction `button`, null outside the lanes.
    QdrSprite* box(std::int32_t side, std::int32_t button) const;
    void blowWind(double elapsed);
    void kickHands();

    // The four pre-collision listeners, taken out of a space that outlives this state.
    std::vector<Ref<physkit::PreListener>> _listeners;
};
