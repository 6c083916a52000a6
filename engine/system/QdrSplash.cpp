/*
 * Shows an animated logo, then hands over to the state class held in nextState. create saves and
 * changes a few global settings, puts the sprite and text on the stage and starts one timer per
 * logo part. Each timer draws the next part through timerCallback, and the fifth begins the fade
 * whose completion calls restore and handOver. destroy calls restore as well, so the settings come
 * back even when the splash is cut short.
 */
#include "engine/system/QdrSplash.h"

#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/input/keyboard/QdrKeyboard.h"
#include "engine/system/QdrAssets.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/tweens/QdrEase.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/util/QdrRecord.h"
#include "engine/util/QdrTimer.h"
#include "engine/util/QdrTimerManager.h"
#include "platform/display/Stage.h"
#include "platform/system/Lib.h"
#include "platform/text/TextFormat.h"

#include <initializer_list>
#include <utility>

namespace {

constexpr const char* NAME = "Quadrillo";

} // namespace

void QdrSplash::construct() {
    _curPart = 0;
    QdrState::construct();
}

const QdrClass* QdrSplash::get_qdrClass() const {
    return QdrClass::of<QdrSplash>();
}

namespace {
QDR_STATE_SLOT QdrStaticSlot<const QdrClass*> splashNextState{
    "QdrSplash::nextState", [] { return static_cast<const QdrClass*>(nullptr); }};
} // namespace

// Returned by reference so that callers can assign the class to start after the splash; null leads
// to a plain QdrState.
const QdrClass*& QdrSplash::nextState() {
    return splashNextState.value;
}

void QdrSplash::create() {
    // The old values must be saved before they are changed, because restore writes them back;
    // _changedSettings tells it that there is something to write.
    if (QdrG::cameras) {
        _cachedBgColor = QdrG::cameras->get_bgColor();
        QdrG::cameras->set_bgColor(static_cast<std::int32_t>(0xFF000000u));
    }
    _cachedTimestep = QdrG::fixedTimestep;
    QdrG::fixedTimestep = false;
    _cachedAutoPause = QdrG::autoPause;
    QdrG::autoPause = false;
    if (QdrG::keys) {
        QdrG::keys->enabled = false;
    }
    _changedSettings = true;

    // Entry n of each list belongs to logo part n, and timerCallback checks its index against
    // _functions alone, so all three need the same length.
    _times = {0.041, 0.184, 0.334, 0.495, 0.636};
    _colors = {0x00B922, 0xFFC132, 0xF5274E, 0x3641FF, 0x04CDFB};
    _functions = {[this] { drawGreen(); }, [this] { drawYellow(); }, [this] { drawRed(); },
                  [this] { drawBlue(); }, [this] { drawLightBlue(); }};
    for (double time : _times) {
        // The timers go with the state switch that ends the splash, so they may hold it.
        qdr::Ref<QdrSplash> self = qdr::self(this);
        qdr::make<QdrTimer>()->start(time, [self](QdrTimer& timer) { self->timerCallback(timer); });
    }

    platform::Stage& stage = platform::Lib::stage();
    const std::int32_t stageWidth = stage.get_stageWidth();
    const std::int32_t stageHeight = stage.get_stageHeight();
    _sprite = qdr::make<platform::Sprite>();
    stage.addChild(_sprite);
    _gfx = _sprite->get_graphics();

    _text = qdr::make<platform::TextField>();
    _text->set_selectable(false);
    _text->set_embedFonts(true);
    platform::TextFormat format(QdrAssets::FONT_DEFAULT, 16, 0xFFFFFF);
    format.align = "center";
    _text->set_defaultTextFormat(format);
    _text->set_text(NAME);
    stage.addChild(_text);

    // Places the sprite and text for the first time; it must follow their creation because
    // onResize returns early without them.
    onResize(stageWidth, stageHeight);

    // Without the jingle the splash runs silent.
    qdr::Ref<platform::Sound> jingle = QdrAssets::getSound("quadrillo/sounds/quadrillo");
    if (jingle && QdrG::sound) {
        qdr::Ref<QdrSound> sound = QdrG::sound->load(jingle);
        if (sound) {
            sound->play();
        }
    }
}

void QdrSplash::onResize(std::int32_t width, std::int32_t height) {
    QdrState::onResize(width, height);
    if (!_sprite || !_text) {
        return;
    }
    const double scaleX = QdrG::game ? QdrG::game->get_scaleX() : 1;
    const double scaleY = QdrG::game ? QdrG::game->get_scaleY() : 1;
    _sprite->set_x(width * 0.5);
    // For height 600 and vertical scale 2 the logo sits at 300 - 40 = 260 and the text at 260 +
    // 160 = 420.
    _sprite->set_y(height * 0.5 - 20 * scaleY);
    // The field is scaled afterwards, so its width is divided first: a stage 800 wide at scale 2
    // gives 400, drawn 800 wide, which keeps the centred text in the middle.
    _text->set_width(width / scaleX);
    _text->set_x(0);
    _text->set_y(_sprite->get_y() + 80 * scaleY);
    _text->set_scaleX(scaleX);
    _sprite->set_scaleX(scaleX);
    _text->set_scaleY(scaleY);
    _sprite->set_scaleY(scaleY);
}

// Parts are chosen by _curPart, not by the timer, so the order relies on the times in create
// rising. After destroy the text is null and a late timer does nothing.
void QdrSplash::timerCallback(QdrTimer& /*timer*/) {
    if (!_text || _curPart < 0 || _curPart >= static_cast<std::int32_t>(_functions.size())) {
        return;
    }
    const auto part = static_cast<std::size_t>(_curPart);
    _functions[part]();
    _text->set_textColor(_colors[part]);
    _text->set_text(NAME);
    if (++_curPart == 5) {
        fadeOut();
    }
}

void QdrSplash::fadeOut() {
    qdr::TweenOptions logo;
    logo.ease = QdrEase::quadOut;
    // The tweens go with the state switch that ends the splash, so they may hold it.
    qdr::Ref<QdrSplash> self = qdr::self(this);
    // Only the logo fade carries the callback, since both fades last 3.0 and a second callback
    // would hand over twice.
    logo.onComplete = [self](QdrTween& tween) { self->onComplete(tween); };
    qdr::TweenOptions name;
    name.ease = QdrEase::quadOut;
    qdr::Ref<qdr::VarTween> logoFade = QdrTween::tween(_sprite, QdrRecord::of({{"alpha", 0.0}}), 3.0, logo);
    QdrTween::tween(_text, QdrRecord::of({{"alpha", 0.0}}), 3.0, name);
    if (!logoFade) {
        // No tween manager to run the fade: hand over at once rather than stay on the splash.
        restore();
        handOver();
    }
}

void QdrSplash::drawGreen() {
    QdrAssets::fillPolygon(
        *_gfx, 0x00B922,
        {{0, -37}, {1, -37}, {37, 0}, {37, 1}, {1, 37}, {0, 37}, {-37, 1}, {-37, 0}, {0, -37}});
}

void QdrSplash::drawYellow() {
    QdrAssets::fillPolygon(*_gfx, 0xFFC132,
                           {{-50, -50}, {-25, -50}, {0, -37}, {-37, 0}, {-50, -25}, {-50, -50}});
}

void QdrSplash::drawRed() {
    QdrAssets::fillPolygon(*_gfx, 0xF5274E, {{50, -50}, {25, -50}, {1, -37}, {37, 0}, {50, -25}, {50, -50}});
}

void QdrSplash::drawBlue() {
    QdrAssets::fillPolygon(*_gfx, 0x3641FF, {{-50, 50}, {-25, 50}, {0, 37}, {-37, 1}, {-50, 25}, {-50, 50}});
}

void QdrSplash::drawLightBlue() {
    QdrAssets::fillPolygon(*_gfx, 0x04CDFB, {{50, 50}, {25, 50}, {1, 37}, {37, 1}, {50, 25}, {50, 50}});
}

// Runs at the fade's end and again from destroy. Clearing the flag lets the settings be written
// back once per create, so the second run does not overwrite changes made in between; the parent
// check likewise skips display objects that are already off the stage.
void QdrSplash::restore() {
    if (_changedSettings) {
        _changedSettings = false;
        if (QdrG::cameras) {
            QdrG::cameras->set_bgColor(_cachedBgColor);
        }
        QdrG::fixedTimestep = _cachedTimestep;
        QdrG::autoPause = _cachedAutoPause;
        if (QdrG::keys) {
            QdrG::keys->enabled = true;
        }
    }
    for (const qdr::Ref<platform::DisplayObject>& shown :
         {qdr::Ref<platform::DisplayObject>(_sprite), qdr::Ref<platform::DisplayObject>(_text)}) {
        if (shown && shown->get_parent()) {
            shown->get_parent()->removeChild(shown);
        }
    }
}

void QdrSplash::onComplete(QdrTween& /*tween*/) {
    restore();
    handOver();
}

void QdrSplash::handOver() {
    const QdrClass* next = nextState();
    qdr::Ref<QdrState> state = next ? qdr::refCast<QdrState>(next->createInstance()) : nullptr;
    if (!state) {
        state = qdr::make<QdrState>();
    }
    QdrG::switchState(state);
    if (QdrG::game) {
        QdrG::game->startGameOnNextSwitch();
    }
}

void QdrSplash::destroy() {
    // A switch or reset that ends the splash before its fade does must not leave the logo on the stage,
    // the keyboard off or the background black.
    restore();
    // restore needs the sprite and text to take them off the stage, so they are released only
    // after it.
    _sprite = nullptr;
    _gfx = nullptr;
    _text = nullptr;
    _times.clear();
    _colors.clear();
    _functions.clear();
    QdrState::destroy();
}
