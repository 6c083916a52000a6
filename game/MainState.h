#pragma once

#include "core/Ref.h"
#include "engine/QdrSprite.h"
#include "engine/QdrState.h"
#include "engine/addons/QdrPhysKit.h"
#include "engine/addons/phys/QdrPhysSprite.h"
#include "engine/effects/particles/QdrTypedEmitter.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/math/QdrPoint.h"
#include "engine/system/QdrSound.h"
#include "engine/text/QdrText.h"
#include "game/Arrow.h"
#include "game/ArrowGlow.h"
#include "game/Cat.h"
#include "game/DancerRig.h"
#include "game/HandSegment.h"
#include "game/TorsoSegment.h"
#include "platform/assets/AssetFuture.h"
#include "platform/media/Sound.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The game's one play state: the scene, the menu, play and game over, chosen each frame by its flags.
// The dancer is a ragdoll of physics segments hanging from its pinned base between two inner walls; the
// arrows of two columns fall on the beats of two beat lists, and one rating drives the meter, the
// audience, the strobes and the dancer's colours. A retry starts a fresh instance.
class MainState : public QdrState {
public:
    static constexpr std::int32_t NUM_TORSO = DancerRig::NUM_TORSO;
    static constexpr std::int32_t NUM_ARM = DancerRig::NUM_ARM;
    static constexpr double XAIR_MAX = 1.0;
    static constexpr double MOVE_SPEED = 2000.0;
    static constexpr const char* MUSIC = "assets/music/sonivark-dubstep.ogg";

    MainState() = default;
    void construct(std::int32_t maxSize_ = 0) { QdrState::construct(maxSize_); }
    const QdrClass* get_qdrClass() const override;

    // The scene's own pictures and atlases, each named once for its load and for pictures().
    static constexpr const char* BACKGROUND = "assets/images/bg.jpg";
    static constexpr const char* FACES = "assets/images/faces.png";
    static constexpr const char* FACES_DESCRIPTION = "assets/images/faces.xml";
    static constexpr const char* BOTTOM_GRADIENT = "assets/images/BG_Bottom_Gradient.png";
    static constexpr const char* STROBES[] = {
        "assets/images/strobe_blue.png", "assets/images/strobe_pink.png", "assets/images/strobe_yellow.png"};
    static constexpr const char* HUD_BACK = "assets/images/hud_back.png";
    static constexpr const char* ARROW_BOXES = "assets/images/arrow_boxes.png";
    static constexpr const char* ARROW_BOXES_DESCRIPTION = "assets/images/arrow_boxes.xml";
    static constexpr const char* RATING = "assets/images/rating.png";
    static constexpr const char* RATING_POINTER = "assets/images/rating_pointer.png";
    static constexpr const char* LOGO = "assets/images/LOGO.png";
    static constexpr const char* CONFETTI = "assets/images/confetti.png";
    static constexpr const char* GAME_OVER = "assets/images/gameover.png";
    // The pictures create gets, in that order: the scene, the dancer, the menu, the HUD, the lights, the game
    // over (the start-up decodes them ahead).
    static const std::vector<std::string>& pictures();

    void create() override;
    void update(double elapsed) override;
    void draw() override;
    void destroy() override;

    // The next dancer colour on every segment (the face keeps its own).
    virtual void changeColor();
    // "Begin": the menu fades out, the HUD fades in, then play starts with the music.
    virtual void startGame();
    virtual void fadeInHud(double value);
    virtual void fadeOutIntro(double value);
    virtual void addCat();
    virtual void removeCat();
    virtual void createStrobes();
    virtual void createHUD();
    virtual void buildBeats();
    // Reports from the arrows: a hit of lane (button, side), and a miss.
    virtual void goodButton(std::int32_t button, std::int32_t side);
    virtual void badButton();
    // Once: the music fades, the game-over texts fade in, then a confirm retries.
    virtual void triggerGameOver();
    // One arrow with its glow in column `side` (0 left), in a random direction.
    virtual void spawnArrow(std::int32_t side);
    virtual void updateRating();
    virtual void updateStrobes(double elapsed);
    virtual void bounceCat(const qdr::Ref<Cat>& cat);
    virtual void createTorso();
    // The handler of the puppet's pre-collision listeners: the pair passes through each other.
    virtual physkit::PreFlag ignoreCollision(const physkit::PreCallback& callback);
    // "Quit": ends the platform's frame loop after this frame, so the program closes down normally.
    virtual void quit();

    // The start-time fields of a beat list that survive thinning: a beat is kept only when it comes more
    // than one second after the last kept one (the first must lie beyond 1.0 s).
    static std::vector<std::string> readBeats(std::string_view text);
    // The longest leading decimal number of a field (white space, sign, digits, point, exponent), NaN when
    // there is none.
    static double beatTime(const std::string& field);

    double frequency = DancerRig::FREQUENCY;
    double damping = DancerRig::DAMPING;
    std::vector<qdr::Ref<TorsoSegment>> torso;
    qdr::Ref<QdrPoint> anchor;
    qdr::Ref<physkit::CbType> torsoType;
    qdr::Ref<physkit::CbType> wallType;
    qdr::Ref<physkit::CbType> handType;
    double airTimer = 0;
    qdr::Ref<physkit::Vec2> airSpeed;
    qdr::Ref<HandSegment> leftHand;
    qdr::Ref<HandSegment> rightHand;
    bool starting = true;
    qdr::Ref<QdrPhysSprite> bound_left;
    qdr::Ref<QdrPhysSprite> bound_right;
    std::vector<qdr::Ref<HandSegment>> leftArm;
    std::vector<qdr::Ref<HandSegment>> rightArm;
    qdr::Ref<physkit::Compound> torsoCompound;
    qdr::Ref<physkit::Compound> leftArmCompound;
    qdr::Ref<physkit::Compound> rightArmCompound;
    qdr::Ref<TorsoSegment> midPoint;
    std::vector<std::string> BaseLeftBeats;
    std::vector<std::string> BaseRightBeats;
    std::vector<std::string> PreLeftBeats;
    std::vector<std::string> PreRightBeats;
    std::vector<std::string> LeftBeats;
    std::vector<std::string> RightBeats;
    std::vector<qdr::Ref<QdrSprite>> leftButtons;
    std::vector<qdr::Ref<QdrSprite>> rightButtons;
    qdr::Ref<QdrTypedGroup<Arrow>> arrowGroup;
    qdr::Ref<QdrTypedGroup<ArrowGlow>> arrowGlows;
    qdr::Ref<QdrPhysSprite> face;
    qdr::Ref<QdrSprite> rating;
    qdr::Ref<QdrSprite> ratingPointer;
    std::int32_t ratingValue = 20;
    std::vector<qdr::Ref<QdrSprite>> strobes;
    double strobeTimer = 0;
    bool gameOver = false;
    std::int32_t scoreValue = 0;
    std::int32_t multiValue = 1;
    qdr::Ref<QdrText> score;
    qdr::Ref<QdrText> multi;
    qdr::Ref<QdrTypedGroup<Cat>> audienceGroup;
    bool preGame = true;
    qdr::Ref<QdrSprite> hud;
    bool finishedFadeIn = false;
    std::vector<qdr::Ref<QdrSprite>> hudElements;
    qdr::Ref<QdrSprite> logo;
    qdr::Ref<QdrSprite> cursor;
    qdr::Ref<QdrText> txtBegin;
    qdr::Ref<QdrText> txtCredits;
    qdr::Ref<QdrText> txtExit;
    bool startCursorIn = false;
    bool finishCursorIn = false;
    bool startingGame = false;
    std::int32_t selected = 0;
    double colorTimer = 0;
    qdr::Ref<QdrTypedEmitter<QdrParticle>> confettiLeft;
    qdr::Ref<QdrTypedEmitter<QdrParticle>> confettiRight;
    bool readyForRetry = false;
    qdr::Ref<QdrSprite> gameOverLogo;
    qdr::Ref<QdrText> txtRetry;
    // The music, asked of the asset loader when the menu is built so that it is decoded by the time play
    // starts: decoding it whole in the frame it starts held that frame for a quarter of a second or more.
    qdr::Ref<platform::AssetFuture<qdr::Ref<platform::Sound>>> musicAhead;

    // The music's position in seconds; 0 without music.
    static double musicTime();
    // The score as shown: at least eight digits, zero-padded.
    static std::string scoreText(std::int32_t value);

private:
    // The box of column `side` (0 left) and direction `button`, null outside the lanes.
    QdrSprite* box(std::int32_t side, std::int32_t button) const;
    void blowWind(double elapsed);
    void kickHands();
    void menu();
    void retryInput();
    void audienceSize();
    void refillBeats();
    void cycleColours(double elapsed);
    void spawnAndBounce();
    // The music for play: the loader's decode, waited for when still under way (made by the wait itself
    // when no loader thread runs); else the asset's id.
    QdrSoundAsset takeMusic();

    // The four pre-collision listeners, taken out of a space that outlives this state.
    std::vector<qdr::Ref<physkit::PreListener>> _listeners;
};
