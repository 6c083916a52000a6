/*
 * Runs one arrow of a two-sided, four-lane rhythm game. construct leaves it killed; spawn gives it
 * a lane and puts it just above the screen, and update then judges it against the target row and
 * tells the parent of a hit or a miss. Button and side together choose the picture, the column and
 * the stick direction that hits it.
 */
#include "game/Arrow.h"

#include "engine/QdrG.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "engine/input/QdrInputState.h"
#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "engine/input/gamepad/QdrGamepadManager.h"
#include "game/GraphicsCache.h"
#include "game/MainState.h"

#include <string>

namespace {

using ID = QdrGamepadInputID;

constexpr std::int32_t kLaneInputs[2][4] = {
    {ID::LEFT_STICK_DIGITAL_LEFT, ID::LEFT_STICK_DIGITAL_UP, ID::LEFT_STICK_DIGITAL_DOWN,
     ID::LEFT_STICK_DIGITAL_RIGHT},
    {ID::RIGHT_STICK_DIGITAL_LEFT, ID::RIGHT_STICK_DIGITAL_UP, ID::RIGHT_STICK_DIGITAL_DOWN,
     ID::RIGHT_STICK_DIGITAL_RIGHT},
};

// Same order as the columns of kLaneInputs, as one button number indexes both: 2 is down in each.
constexpr const char* kDirections[4] = {"left", "up", "down", "right"};

bool validButton(std::int32_t button) {
    return button >= 0 && button < 4;
}

} // namespace

const std::vector<std::string>& Arrow::pictures() {
    static const std::vector<std::string> own{ATLAS};
    return own;
}

void Arrow::construct(MainState* parent_) {
    side = -1;
    button = -1;
    didBad = false;
    QdrSprite::construct();
    parent = parent_;
    if (qdr::Ref<QdrGraphic> g = GraphicsCache::loadGraphicFromAtlas("arrows", ATLAS, ATLAS_DESCRIPTION)) {
        set_frames(g->get_atlasFrames());
    }
    animation->addByNames("down", {"ArrowDown.png"});
    animation->addByNames("up", {"ArrowUp.png"});
    animation->addByNames("left", {"ArrowLeft.png"});
    animation->addByNames("right", {"ArrowRight.png"});
    kill();
}

const QdrClass* Arrow::get_qdrClass() const {
    return QdrClass::of<Arrow>();
}

std::int32_t Arrow::laneInput(std::int32_t button_, std::int32_t side_) {
    if (!validButton(button_)) {
        return ID::NONE;
    }
    // Side 0 reads the left stick, any other value the right.
    return kLaneInputs[side_ == 0 ? 0 : 1][button_];
}

const char* Arrow::directionName(std::int32_t button_) {
    return validButton(button_) ? kDirections[button_] : nullptr;
}

void Arrow::spawn(std::int32_t button_, std::int32_t side_) {
    button = button_;
    side = side_;
    didBad = false;
    double x_ = 0;
    if (const char* name = directionName(button_)) {
        animation->play(std::string(name));
        const double w = get_width();
        const double k = button_;
        // The right side is measured from the screen's right edge: with w 100 and a gap of 10,
        // buttons 0 to 3 start 430, 320, 210 and 100 pixels left of the margin.
        x_ = side_ == 0 ? COLUMN_MARGIN + k * (w + LANE_GAP)
                        : QdrG::width - COLUMN_MARGIN - (4 - k) * w - LANE_GAP * (3 - k);
    }
    reset(x_, -get_height());
}

void Arrow::update(double elapsed) {
    const double h = get_height();
    // The window is one arrow height deep, both ends included, and y is as the previous step left
    // it.
    if (y >= ROW_TOP && y <= ROW_TOP + h) {
        const std::int32_t input = laneInput(button, side);
        // Only a direction held since an earlier step counts: one pushed on this step is JUST_PRESSED.
        if (input != ID::NONE && QdrG::gamepads &&
            QdrG::gamepads->anyHasState(input, QdrInputState::PRESSED)) {
            if (parent) {
                parent->goodButton(button, side);
            }
            // Killed before it can pass the row, so a hit arrow is not also reported as a miss.
            kill();
        }
    } else if (y > ROW_TOP + h && !didBad) {
        // A missed arrow is not killed here; the flag keeps later steps from reporting it again
        // until spawn clears it.
        didBad = true;
        if (parent) {
            parent->badButton();
        }
    }
    QdrSprite::update(elapsed);
}

void Arrow::destroy() {
    parent = nullptr;
    QdrSprite::destroy();
}
