/*
 * Shows the volume as ten bars that drop in at the top of the screen, wait and slide out again.
 * show starts the one-second wait, and update counts it down and then moves the tray up. Once the
 * tray is fully out, update stores mute and volume under the keys that SoundFrontEnd reads at
 * start, so one showing leads to one save however many key presses extended it.
 */
#include "engine/system/ui/QdrSoundTray.h"

#include "core/QdrNum.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/system/QdrAssets.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/util/QdrSave.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/system/Lib.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"

#include <nlohmann/json.hpp>

#include <cmath>

void QdrSoundTray::construct() {
    _defaultScale = 2.0;
    _width = 80;
    set_visible(false);
    set_scaleX(_defaultScale);
    set_scaleY(_defaultScale);
    qdr::Ref<platform::Bitmap> background =
        qdr::make<platform::Bitmap>(qdr::make<platform::BitmapData>(_width, 30, true, 0x7F000000));
    screenCenter();
    addChild(background);

    qdr::Ref<platform::TextField> text = qdr::make<platform::TextField>();
    text->set_width(_width);
    text->set_height(30);
    text->set_multiline(true);
    text->set_wordWrap(true);
    text->set_selectable(false);
    platform::TextFormat format(QdrAssets::FONT_DEFAULT, 10, 0xFFFFFF);
    format.align = "center";
    text->set_defaultTextFormat(format);
    addChild(text);
    text->set_text("VOLUME");
    text->set_y(16);

    _bars.clear();
    for (int k = 0; k < 10; ++k) {
        qdr::Ref<platform::Bitmap> bar =
            qdr::make<platform::Bitmap>(qdr::make<platform::BitmapData>(4, k + 1, false, 0xFFFFFFFF));
        // Bars are 6 apart and each is one taller than the last; with y at 14 - k and height k +
        // 1, they all end at 15.
        bar->set_x(10 + 6 * k);
        bar->set_y(14 - k);
        addChild(bar);
        _bars.push_back(bar);
    }
    // Parks the tray just above the top edge, after the children are added because they make up
    // its height.
    set_y(-get_height());
    set_visible(false);
}

void QdrSoundTray::update(double ms) {
    if (_timer > 0) {
        _timer -= ms / 1000;
        return;
    }
    double height = get_height();
    // Already parked, so there is nothing to move and the save below is not repeated.
    if (get_y() <= -height) {
        return;
    }
    // Moves at two game heights per second: with height 480, a 16 ms step is 15.36 pixels.
    set_y(get_y() - ms / 1000 * QdrG::height * 2);
    if (get_y() > -height) {
        return;
    }
    set_visible(false);
    active = false;
    nlohmann::json* data = QdrG::save ? QdrG::save->get_data() : nullptr;
    if (data && QdrG::sound) {
        (*data)["mute"] = QdrG::sound->muted;
        (*data)["volume"] = QdrG::sound->get_volume();
    }
    if (QdrG::save) {
        QdrG::save->flush();
    }
}

void QdrSoundTray::show(bool silent) {
    if (!silent && QdrG::sound) {
        qdr::Ref<platform::Sound> beep = QdrAssets::getSound("quadrillo/sounds/beep");
        if (beep) {
            // load does not start the sound by default, hence the separate play.
            qdr::Ref<QdrSound> sound = QdrG::sound->load(beep);
            if (sound) {
                sound->play();
            }
        }
    }
    _timer = 1;
    set_y(0);
    set_visible(true);
    active = true;
    double volume = QdrG::sound ? QdrG::sound->get_volume() : 1;
    // A volume of 0.72 lights 7 bars: indexes 0 to 6 are opaque and 7 to 9 half transparent.
    std::int32_t lit = qdr::roundHalfUp(volume * 10);
    if (QdrG::sound && QdrG::sound->muted) {
        lit = 0;
    }
    for (std::size_t k = 0; k < _bars.size(); ++k) {
        _bars[k]->set_alpha(static_cast<std::int32_t>(k) < lit ? 1 : 0.5);
    }
}

void QdrSoundTray::screenCenter() {
    set_scaleX(_defaultScale);
    set_scaleY(_defaultScale);
    double gameX = QdrG::game ? QdrG::game->get_x() : 0;
    // Centres the scaled width and removes the game's own offset: on an 800 wide stage, (800 -
    // 160) * 0.5 is 320, less gameX.
    set_x((platform::Lib::stage().get_stageWidth() - _width * _defaultScale) * 0.5 - gameX);
}
