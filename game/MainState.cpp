/*
 * Runs the menu, play and game over as three branches of one update, picked by preGame and
 * gameOver. Tween callbacks move those flags on, so a phase begins only when the fade before it
 * has ended. In play, the music's position is the clock: beat lists parsed from text are used up
 * from the front as it advances, dropping arrows and bouncing the audience. Hits and misses change
 * ratingValue, kept within 0 to 100, and the meter, crowd, strobes and colour cycling read it
 * afresh each frame.
 */
#include "game/MainState.h"

#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/addons/QdrPhysKit.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/input/QdrInputState.h"
#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "engine/input/gamepad/QdrGamepadManager.h"
#include "engine/input/keyboard/QdrKey.h"
#include "engine/input/keyboard/QdrKeyboard.h"
#include "engine/math/QdrRandom.h"
#include "engine/system/QdrSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/tweens/QdrEase.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/misc/NumTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/util/QdrColor.h"
#include "engine/util/QdrRecord.h"
#include "game/Credits.h"
#include "game/DancerRig.h"
#include "game/Reg.h"
#include "platform/assets/Assets.h"
#include "platform/system/Lib.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

namespace {

// A missing gamepad manager reads as no input, so callers need no null test of their own; the two
// key helpers below treat missing keys the same way.
bool padHas(std::int32_t id, std::int32_t state) {
    return QdrG::gamepads && QdrG::gamepads->anyHasState(id, state);
}

bool keyHas(std::int32_t key, std::int32_t state) {
    return QdrG::keys && QdrG::keys->checkKeyArrayState(std::vector<std::int32_t>{key}, state);
}

bool keysHave(const std::vector<std::int32_t>& keys, std::int32_t state) {
    return QdrG::keys && QdrG::keys->checkKeyArrayState(keys, state);
}

// A confirm (pad START, A or B, or key ENTER, SPACE or X) released on this step.
bool confirmReleased() {
    const std::int32_t released = QdrInputState::JUST_RELEASED;
    return padHas(QdrGamepadInputID::START, released) || padHas(QdrGamepadInputID::A, released) ||
           padHas(QdrGamepadInputID::B, released) ||
           keysHave({QdrKey::ENTER, QdrKey::SPACE, QdrKey::X}, released);
}

// A one-shot tween of the sprite's alpha to 1.
void fadeIn(const qdr::Ref<QdrSprite>& target, double duration, qdr::TweenOptions::Ease ease, double delay,
            qdr::TweenOptions::Callback done = nullptr) {
    qdr::TweenOptions o;
    o.type = QdrTween::ONESHOT;
    o.ease = std::move(ease);
    if (delay > 0) {
        o.startDelay = delay;
    }
    o.onComplete = std::move(done);
    QdrTween::tween(qdr::Ref<QdrRefCounted>(target), QdrRecord::of({{"alpha", 1.0}}), duration, o);
}

} // namespace

// Scans the number by hand to find where it ends, then converts just that span. NaN marks a field
// without digits, and since NaN fails every ordering test, readBeats drops such a line without a
// special case.
double MainState::beatTime(const std::string& field) {
    const char* p = field.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    // The span starts after the sign because from_chars rejects a leading plus; the minus is put
    // back on return.
    const char* begin = p;
    auto digits = [&p] {
        const char* from = p;
        while (*p >= '0' && *p <= '9') {
            ++p;
        }
        return p - from;
    };
    std::ptrdiff_t count = digits();
    if (*p == '.') {
        ++p;
        count += digits();
    }
    if (count == 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // An exponent counts only with digits of its own.
    if (*p == 'e' || *p == 'E') {
        // For "3e" or "3e+" the scan goes back to the e, so the result is 3; "3e2" keeps its
        // exponent and gives 300.
        const char* mark = p;
        ++p;
        if (*p == '-' || *p == '+') {
            ++p;
        }
        if (digits() == 0) {
            p = mark;
        }
    }
    double v = 0;
    std::from_chars(begin, p, v);
    return negative ? -v : v;
}

std::vector<std::string> MainState::readBeats(std::string_view text) {
    std::vector<std::string> kept;
    double last = 0.0;
    auto consider = [&](std::string_view line) {
        const std::string first(line.substr(0, line.find('\t')));
        const double v = beatTime(first);
        // The gap is measured from the last kept beat, not the last one read. Times 0.8, 1.5, 2.4
        // and 2.6 keep only 1.5 and 2.6: 0.8 is not beyond 1.0, and 2.4 is not beyond 2.5. The
        // kept times therefore always rise, which lets spawnAndBounce look at the front entry
        // alone.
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
        // CR LF is taken as one break; otherwise the LF would end a second, empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
        while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) {
            ++start;
        }
        // The loop's own increment brings i back to start, the first character of the next line,
        // so a line break right there is still seen.
        i = start - 1;
    }
    // The last line may have no break after it. If the text does end in one, this tail is empty
    // and adds nothing.
    consider(text.substr(std::min(start, text.size())));
    return kept;
}

// Only the two base lists are loaded here; a missing file gives an empty list. The four working
// lists are left empty on purpose, as refillBeats copies the base lists into them once play runs.
void MainState::buildBeats() {
    BaseLeftBeats = readBeats(platform::Assets::getText("assets/data/LEFT_CHANNEL.txt").value_or(""));
    BaseRightBeats = readBeats(platform::Assets::getText("assets/data/RIGHT_CHANNEL.txt").value_or(""));
    PreLeftBeats.clear();
    PreRightBeats.clear();
    LeftBeats.clear();
    RightBeats.clear();
}

void MainState::changeColor() {
    // The shared id must move before the segments are told, since HandSegment ignores the argument
    // and takes its colour from the shared state. With four colours, 3 steps to 4 and wraps to 0.
    ++Reg::djColorID;
    if (Reg::djColorID >= static_cast<std::int32_t>(Reg::djColors.size())) {
        Reg::djColorID = 0;
    }
    for (const qdr::Ref<TorsoSegment>& t : torso) {
        t->changeColor(Reg::djColorID);
    }
    for (const std::vector<qdr::Ref<HandSegment>>* arm : {&leftArm, &rightArm}) {
        for (const qdr::Ref<HandSegment>& h : *arm) {
            h->changeColor(Reg::djColorID);
        }
    }
}

// Any side other than 0 means the right column. Callers must test the result, because a direction
// without a box gives null.
QdrSprite* MainState::box(std::int32_t side, std::int32_t button) const {
    const std::vector<qdr::Ref<QdrSprite>>& column = side == 0 ? leftButtons : rightButtons;
    if (button < 0 || static_cast<std::size_t>(button) >= column.size()) {
        return nullptr;
    }
    return column[static_cast<std::size_t>(button)].get();
}

void MainState::blowWind(double elapsed) {
    // The first frame of play only clears the timer and applies airSpeed as it stands; the random
    // changes begin on the next frame.
    if (starting) {
        starting = false;
        airTimer = 0;
    } else {
        QdrRandom& random = *QdrG::random;
        airTimer -= elapsed;
        if (airTimer <= 0) {
            airTimer = random.int_(1, 5) * 0.1;
            // A new upward push of 60 to 180 is drawn each time the timer runs out, after 0.1 to
            // 0.5 s. Negative y is up.
            airSpeed->set_y(-(random.int_(4, 12) * 15));
        }
        const double step = random.int_(1, 5) * 0.05;
        const double sign = random.float_(0, 100) < 50 ? 1 : -1;
        // The sideways part drifts by 0.05 to 0.25 each frame in a random direction, and the clamp
        // keeps it from building up beyond XAIR_MAX either way.
        airSpeed->set_x(std::clamp(airSpeed->get_x() + sign * step, -XAIR_MAX, XAIR_MAX));
    }
    if (!torso.empty() && torso.back()->body) {
        torso.back()->body->applyImpulse(airSpeed, nullptr, false);
    }
}

// Each side gets at most one kick a frame. The last number of a row is the box to light: 0 left, 1
// up, 2 down, 3 right, the same numbering as the arrow directions passed to box.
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
            // A stick kicks on every frame it is held, but a key only on the frame it is released.
            if (!padHas(k.stick, QdrInputState::PRESSED) && !keyHas(k.key, QdrInputState::JUST_RELEASED)) {
                continue;
            }
            if (hand && hand->body) {
                // The velocity is replaced, not added to, so a held stick keeps the hand at
                // MOVE_SPEED instead of speeding it up without limit.
                hand->body->set_velocity(physkit::Vec2::weak(k.vx, k.vy));
            }
            QdrSprite* b = box(side, k.button);
            // A box showing a hit keeps its "good" animation; update turns it off when that has
            // finished, and only then can a kick light it again.
            if (b && b->animation->get_name() != std::optional<std::string>("good")) {
                b->animation->play("on", true);
            }
            return;
        }
    };
    // The sides are crossed because the dancer faces the player: the left stick and W, A, S, D
    // move the dancer's right hand but light the left column.
    chain(viewerLeft, rightHand.get(), 0);
    chain(viewerRight, leftHand.get(), 1);
}

void MainState::update(double elapsed) {
    for (const std::vector<qdr::Ref<QdrSprite>>* column : {&leftButtons, &rightButtons}) {
        for (const qdr::Ref<QdrSprite>& b : *column) {
            if (b->animation->get_finished()) {
                b->animation->play("off");
            }
        }
    }
    // While startingGame is set and preGame still holds, neither the menu nor play runs, so input
    // during the change from menu to HUD does nothing.
    if (preGame) {
        if (!startingGame && finishedFadeIn) {
            menu();
        }
    } else if (gameOver) {
        retryInput();
    } else {
        audienceSize();
        updateRating();
        updateStrobes(elapsed);
        // Refilling comes before spawnAndBounce so that freshly copied lists can be used in the
        // same frame.
        refillBeats();
        cycleColours(elapsed);
        spawnAndBounce();
        blowWind(elapsed);
        kickHands();
    }
    QdrState::update(elapsed);
}

void MainState::menu() {
    // The first call starts the staggered fades, once only. The cursor comes last, with a delay of
    // 1.3 s and a fade of 1 s, so the menu takes input after about 2.3 s.
    if (!startCursorIn) {
        startCursorIn = true;
        fadeIn(logo, 1.0, &QdrEase::sineOut, 0);
        fadeIn(txtBegin, 1.0, &QdrEase::sineOut, 1.0);
        fadeIn(txtCredits, 1.0, &QdrEase::sineOut, 1.1);
        fadeIn(txtExit, 1.0, &QdrEase::sineOut, 1.2);
        fadeIn(cursor, 1.0, &QdrEase::sineOut, 1.3, [this](QdrTween&) { finishCursorIn = true; });
    }
    if (!finishCursorIn) {
        return;
    }
    const std::int32_t released = QdrInputState::JUST_RELEASED;
    const bool down = padHas(QdrGamepadInputID::LEFT_STICK_DIGITAL_DOWN, released) ||
                      keysHave({QdrKey::DOWN, QdrKey::S}, released);
    // Down wins when both are released together. The selection wraps in both directions over 0
    // begin, 1 credits and 2 exit.
    const bool up = !down && (keysHave({QdrKey::UP, QdrKey::W}, released) ||
                              padHas(QdrGamepadInputID::LEFT_STICK_DIGITAL_UP, released));
    if (down || up) {
        if (down) {
            selected = selected == 0 ? 1 : selected == 1 ? 2 : 0;
        } else {
            selected = selected == 0 ? 2 : selected == 1 ? 0 : 1;
        }
        const qdr::Ref<QdrText>& item = selected == 0 ? txtBegin : selected == 1 ? txtCredits : txtExit;
        // Centres the cursor on the item: for an item at y 300 with height 40 and a cursor 20
        // high, y becomes 300 + 20 - 10 = 310. The return below makes a confirm on the same frame
        // count for nothing.
        cursor->set_y(item->get_y() + item->get_height() * 0.5 - cursor->get_height() * 0.5);
        return;
    }
    if (!confirmReleased()) {
        return;
    }
    if (selected == 0) {
        startGame();
    } else if (selected == 1) {
        openSubState(qdr::make<Credits>());
    } else if (selected == 2) {
        quit();
    }
}

void MainState::quit() {
    platform::Lib::exit();
}

void MainState::startGame() {
    startingGame = true;
    qdr::TweenOptions out;
    out.type = QdrTween::ONESHOT;
    out.ease = &QdrEase::circOut;
    // The second tween starts inside the first one's callback, so the menu is gone before the HUD
    // appears. Play begins about 1.32 s after the confirm, and preGame clears together with the
    // music's start so that the beat clock begins near zero.
    out.onComplete = [this](QdrTween&) {
        qdr::TweenOptions in;
        in.type = QdrTween::ONESHOT;
        in.ease = &QdrEase::circOut;
        in.onComplete = [this](QdrTween&) {
            preGame = false;
            if (QdrG::sound) {
                QdrG::sound->playMusic(takeMusic(), 1, true);
            }
        };
        QdrTween::num(0, 1, 0.66, in, [this](double v) { fadeInHud(v); });
    };
    QdrTween::num(1, 0, 0.66, out, [this](double v) { fadeOutIntro(v); });
}

QdrSoundAsset MainState::takeMusic() {
    // Still on the loader (a machine too busy to decode it while the menu showed): this frame waits only
    // for the rest of that decode. Without a loader thread at work the wait decodes it here.
    if (musicAhead && musicAhead->wait() && musicAhead->get_value()) {
        return QdrSoundAsset(musicAhead->get_value());
    }
    return QdrSoundAsset(std::string(MUSIC));
}

void MainState::fadeOutIntro(double value) {
    for (const qdr::Ref<QdrSprite>& s :
         std::initializer_list<qdr::Ref<QdrSprite>>{logo, txtBegin, txtCredits, cursor, txtExit}) {
        s->set_alpha(value);
    }
}

void MainState::fadeInHud(double value) {
    for (std::size_t i = 0; i < hudElements.size(); ++i) {
        const qdr::Ref<QdrSprite> s = hudElements[i];
        if (!s->get_visible()) {
            s->set_visible(true);
        }
        s->set_alpha(value);
    }
    // The strobes stay dark through the fade even if the loop above has lit them; from the first
    // frame of play updateStrobes sets their alpha.
    for (const qdr::Ref<QdrSprite>& s : strobes) {
        s->set_alpha(0);
    }
}

double MainState::musicTime() {
    const qdr::Ref<QdrSound> music = QdrG::sound ? QdrG::sound->music : nullptr;
    return music ? music->get_time() * 0.001 : 0;
}

std::string MainState::scoreText(std::int32_t value) {
    std::string digits = std::to_string(value);
    if (digits.size() < 8) {
        digits.insert(0, 8 - digits.size(), '0');
    }
    return digits;
}

void MainState::audienceSize() {
    const std::int32_t n = audienceGroup->countLiving();
    // One cat at most comes or goes per frame. At rating 45 the target is 30: cats are added below
    // 30 and removed above 35, and the gap of five stops the crowd from flickering around the
    // target. Below rating 25 the target is negative, so no cats are added.
    const double target = (ratingValue - 25) * 1.5;
    if (target > n) {
        addCat();
    } else if (n > target + 5) {
        removeCat();
    }
}

void MainState::addCat() {
    qdr::Ref<Cat> cat = audienceGroup->recycle(QdrClass::of<Cat>());
    if (!cat) {
        cat = qdr::make<Cat>();
    }
    cat->spawn();
    audienceGroup->add(cat);
}

void MainState::removeCat() {
    qdr::Ref<Cat> cat = audienceGroup->getRandom();
    // A null or dead pick just skips this frame, and audienceSize tries again on the next.
    if (cat && cat->get_alive()) {
        cat->leave();
    }
}

void MainState::bounceCat(const qdr::Ref<Cat>& cat) {
    cat->bounce(ratingValue * 0.01 * 15);
}

void MainState::updateRating() {
    // The pointer's own width is taken off the travel, so it stays inside the meter at both ends.
    // With a meter 200 wide and a pointer 20 wide, rating 50 puts it 90 from the left edge.
    ratingPointer->set_x(rating->get_x() +
                         (rating->get_width() - ratingPointer->get_width()) * ratingValue * 0.01);
}

void MainState::updateStrobes(double elapsed) {
    for (const qdr::Ref<QdrSprite>& s : strobes) {
        // Dark below 50, then rising evenly: 75 gives 0.5 and 100 gives 1. The divisor is written
        // 50.0 because an integer division would leave nothing between 0 and 1.
        s->set_alpha(ratingValue < 50 ? 0 : (ratingValue - 50) / 50.0);
        strobeTimer -= elapsed;
        if (strobeTimer <= 0) {
            s->angularVelocity = QdrG::random->int_(2, 10) * 30.0;
        }
    }
}

void MainState::refillBeats() {
    const std::pair<std::vector<std::string>*, const std::vector<std::string>*> lists[] = {
        {&PreLeftBeats, &BaseLeftBeats},
        {&PreRightBeats, &BaseRightBeats},
        {&LeftBeats, &BaseLeftBeats},
        {&RightBeats, &BaseRightBeats},
    };
    for (auto [list, base] : lists) {
        // A used-up list waits until the music's position is back under five seconds, so the end
        // of the track does not bring early beats back. Without music the position reads 0, and an
        // empty list is refilled at once.
        if (list->empty() && musicTime() < 5.0) {
            *list = *base;
        }
    }
}

void MainState::cycleColours(double elapsed) {
    colorTimer -= elapsed;
    if (colorTimer <= 0) {
        // The timer restarts whatever the rating, so colours change at most ten times a second,
        // and only above 85.
        colorTimer = 0.1;
        if (ratingValue > 85) {
            changeColor();
        }
    }
}

void MainState::spawnAndBounce() {
    for (auto [list, side] : {std::pair{&PreLeftBeats, 0}, std::pair{&PreRightBeats, 1}}) {
        // Arrows leave two seconds ahead of their beat while the cats bounce on it: a beat at 10.0
        // spawns its arrow at 8.0 and bounces the audience at 10.0. That is why each side has two
        // working copies of one base list. Each list gives up at most one beat a frame.
        if (!list->empty() && beatTime(list->front()) <= musicTime() + 2.0) {
            spawnArrow(side);
            list->erase(list->begin());
        }
    }
    for (std::vector<std::string>* list : {&LeftBeats, &RightBeats}) {
        if (!list->empty() && beatTime(list->front()) <= musicTime()) {
            list->erase(list->begin());
            audienceGroup->forEachAlive([this](const qdr::Ref<Cat>& cat) { bounceCat(cat); });
        }
    }
}

void MainState::spawnArrow(std::int32_t side) {
    qdr::Ref<Arrow> a = arrowGroup->recycle();
    if (!a) {
        a = qdr::make<Arrow>(this);
    }
    a->spawn(QdrG::random->int_(0, 3), side);
    // At a quarter of the screen height per second, an arrow falls half the height in the two
    // seconds of lead that spawnAndBounce gives it. Changing either number puts arrows and beats
    // out of step.
    a->velocity->set_y(QdrG::height * 0.25);
    arrowGroup->add(a);
    qdr::Ref<ArrowGlow> g = arrowGlows->recycle();
    if (!g) {
        g = qdr::make<ArrowGlow>();
    }
    g->spawn(a);
    arrowGlows->add(g);
}

void MainState::goodButton(std::int32_t button, std::int32_t side) {
    if (QdrSprite* b = box(side, button)) {
        b->animation->play("good", true);
    }
    // The rating goes up before anything else reads it, so the flash strength, confetti and voice
    // sample all reflect this hit: from 96 it reaches 100 and plays the top sample at once.
    ratingValue = std::clamp(ratingValue + 4, 0, 100);
    if (QdrG::camera) {
        const double hue = QdrG::random->int_(0, 24) * 15;
        QdrG::camera->flash(QdrColor::fromHSB(hue, 1, 1, ratingValue * 0.01), 0.15);
    }
    if (face) {
        face->animation->randomFrame();
    }
    // The score uses the multiplier as it was before this hit. From the starting value of 1, three
    // hits in a row add 5, 10 and 15; right after a miss the multiplier is 0, so the next hit adds
    // nothing and only restores it to 1.
    scoreValue += multiValue * 5;
    multiValue += 1;
    score->set_text(scoreText(scoreValue));
    std::string multiText = "x";
    multiText += std::to_string(multiValue);
    multi->set_text(multiText);
    if (ratingValue >= 80) {
        (side == 0 ? confettiLeft : confettiRight)->start(true, 0, 0);
    }
    const char* sample = ratingValue >= 100  ? "assets/sounds/PERFECT_edit.wav"
                         : ratingValue >= 85 ? "assets/sounds/EXCELLENT_edit.wav"
                         : ratingValue >= 75 ? "assets/sounds/GREAT_edit.wav"
                                             : nullptr;
    if (sample && QdrG::sound) {
        QdrG::sound->play(QdrSoundAsset(std::string(sample)));
    }
}

void MainState::badButton() {
    // From the starting rating of 20, four misses in a row (15, 10, 5, 0) end the game.
    ratingValue = std::clamp(ratingValue - 5, 0, 100);
    if (ratingValue <= 0) {
        triggerGameOver();
        return;
    }
    multiValue = 0;
    multi->set_text("x0");
}

void MainState::triggerGameOver() {
    if (gameOver) {
        return;
    }
    // Set first, so that update leaves the play branch and further misses from arrows still
    // falling cannot start the fades again.
    gameOver = true;
    // The music's own fade: it cancels any fade still running on the music, which would lift it again.
    const qdr::Ref<QdrSound> music = QdrG::sound ? QdrG::sound->music : nullptr;
    if (music) {
        music->fadeOut(1.0, 0, [](QdrTween&) {
            // The sound system is tested again because this runs a second later, when the fade
            // ends.
            if (QdrG::sound) {
                QdrG::sound->play(
                    QdrSoundAsset(std::string("assets/sounds/vroomcade-15-game-over-yeah1.wav")));
            }
        });
    }
    gameOverLogo->set_visible(true);
    txtRetry->set_visible(true);
    fadeIn(gameOverLogo, 0.66, &QdrEase::circInOut, 0, [this](QdrTween&) {
        // The retry text fades only after the logo, and confirms are accepted only after both,
        // about 1.32 s in, so a press left over from play cannot skip the screen.
        fadeIn(txtRetry, 0.66, &QdrEase::circInOut, 0, [this](QdrTween&) { readyForRetry = true; });
    });
}

void MainState::retryInput() {
    if (!readyForRetry || !confirmReleased()) {
        return;
    }
    if (QdrG::camera) {
        // The reset waits for the fade to black to end, so the scene is not seen being rebuilt.
        QdrG::camera->fade(static_cast<std::int32_t>(0xFF000000u), 0.33, false, [] { QdrG::resetState(); });
    }
}

void MainState::draw() {
    // Done just before drawing, so the face follows where the last torso segment stands after this
    // frame's updates. Either body may be absent, and then the face is left where it is.
    if (face && face->body && !torso.empty() && torso.back()->body) {
        DancerRig::followHead(*face->body, *torso.back()->body);
    }
    QdrState::draw();
}
