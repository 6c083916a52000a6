/*
 * Draws the focus-lost overlay from the current stage size. The dimming and the triangle go into
 * this sprite's own graphics, which draw clears each time, while the logo is a child made once and
 * so survives redraws. The scale mode's offset must be up to date before draw runs.
 */
#include "engine/system/ui/QdrFocusLostScreen.h"

#include "core/QdrNum.h"
#include "engine/math/QdrPoint.h"
#include "engine/system/QdrAssets.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/scaleModes/BaseScaleMode.h"
#include "platform/display/Stage.h"
#include "platform/system/Lib.h"

#include <algorithm>

void QdrFocusLostScreen::construct() {
    draw();
    qdr::Ref<platform::Sprite> logo = qdr::make<platform::Sprite>();
    QdrAssets::drawLogo(*logo->get_graphics());
    logo->set_scaleX(0.2);
    logo->set_scaleY(0.2);
    logo->set_x(5);
    logo->set_y(5);
    logo->set_alpha(0.35);
    addChild(logo);
    set_visible(false);
}

void QdrFocusLostScreen::draw() {
    platform::Stage& stage = platform::Lib::stage();
    const std::int32_t w = stage.get_stageWidth();
    const std::int32_t h = stage.get_stageHeight();
    platform::Graphics& g = *get_graphics();
    g.clear();
    g.moveTo(0, 0);
    g.beginFill(0x000000, 0.5);
    g.drawRect(0, 0, w, h);
    g.endFill();

    const std::int32_t hw = qdr::toInt32(w * 0.5);
    const std::int32_t hh = qdr::toInt32(h * 0.5);
    // On an 800x600 stage s is 100, so the triangle runs through (300, 200), (500, 300) and (300,
    // 400).
    const std::int32_t s = qdr::toInt32(std::min(hw, hh) / 3.0);
    g.moveTo(hw - s, hh - s);
    g.beginFill(0xFFFFFF, 0.65);
    g.lineTo(hw + s, hh);
    g.lineTo(hw - s, hh + s);
    g.lineTo(hw - s, hh - s);
    g.endFill();

    const qdr::Ref<qdr::BaseScaleMode>& mode = QdrEngineState::scaleMode();
    if (mode && mode->offset) {
        // Cancels the offset given to the game, so that within it the rectangle starts at the
        // stage's corner.
        set_x(-mode->offset->get_x());
        set_y(-mode->offset->get_y());
    }
}
