#include "CavernState.h"

#include <quadrillo/engine/QdrCamera.h>
#include <quadrillo/engine/input/gamepad/QdrGamepadManager.h>
#include <quadrillo/engine/input/keyboard/QdrKey.h>
#include <quadrillo/engine/math/QdrRandom.h>
#include <quadrillo/engine/tweens/QdrEase.h>
#include <quadrillo/engine/util/QdrSave.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The cave, one character a tile: # rock, * a gem, M where the miner starts. The miner drops from M
// through the two gems below it to the floor.
// clang-format off
const char* const ROOM[] = {
    "########################################",
    "#......................................#",
    "#.....M................................#",
    "#......................................#",
    "#.....*...................*............#",
    "#...................................*..#",
    "#...............*........####.....####.#",
    "#.............#####....................#",
    "#..*...................................#",
    "#.####.......................*.........#",
    "#.......................#######........#",
    "#.........*............................#",
    "#.......####......................*....#",
    "#..*............*..............#####...#",
    "#.....*......######....................#",
    "####.....................*.............#",
    "#......................####.......*....#",
    "#...........*....................####..#",
    "#.........#####........................#",
    "#.*....................................#",
    "#....................*........*......###",
    "########################################",
};
// clang-format on
constexpr std::int32_t COLUMNS = 40;
constexpr std::int32_t ROWS = static_cast<std::int32_t>(std::size(ROOM));
// Tile indices: frames of tiles.png. 0 is empty (not drawn, no collision), 1 and up are solid.
constexpr std::int32_t ROCK = 1;
constexpr std::int32_t MOSS = 2;

// Asset ids: each file's path under the folders CMakeLists.txt embeds.
const std::string TILES = "assets/tiles.png";
const std::string GEM = "assets/gem.png";
const std::string GEM_SOUND = "assets/gem.wav";
const std::string MUSIC = "assets/music.ogg";
// The key of the best score in the save slot.
const std::string BEST = "best";

} // namespace

const QdrClass* CavernState::get_qdrClass() const {
    return QdrClass::of<CavernState>();
}

void CavernState::create() {
    QdrState::create();
    // The colour behind everything: the cameras clear to it.
    set_bgColor(static_cast<std::int32_t>(0xFF1A1426u));

    _gems = qdr::make<QdrTypedGroup<QdrSprite>>();
    buildRoom();
    add(_map);
    add(_gems);
    add(_miner);

    // A burst of sparks where a gem is picked up: 2 x 2 pixels flying out and fading.
    _sparks = qdr::make<QdrTypedEmitter<QdrParticle>>();
    _sparks->makeParticles(2, 2, QdrColor(0xFFB4FAFFu), 24);
    _sparks->speed->set(30, 90);
    _sparks->lifespan->set(0.3, 0.6);
    _sparks->alpha->set(1, 1, 0, 0);
    add(_sparks);

    // The camera keeps the miner in view, inside the map (which also sets the world's bounds).
    QdrG::camera->follow(_miner, QdrCameraFollowStyle::PLATFORMER);
    _map->follow();

    _popup = makeText(0, 8);
    _popup->scrollFactor->set(1, 1);
    _popup->set_alpha(0);
    _hud = makeText(2, 8);
    _banner = makeText(QdrG::height / 2.0 - 12, 16);
    _banner->set_text("Pick up the gems!");
    _banner->screenCenter(QdrAxes::X);
    // Fades out after two seconds.
    qdr::TweenOptions later;
    later.startDelay = 2;
    QdrTween::tween(_banner, QdrRecord::of({{"alpha", 0.0}}), 1, later);

    const nlohmann::json* saved = QdrG::save->get_data();
    if (saved && saved->contains(BEST) && saved->at(BEST).is_number_integer()) {
        _best = saved->at(BEST).get<std::int32_t>();
    }
    showHud();
    // The music goes on across restarts of the round.
    if (!QdrG::sound->music) {
        QdrG::sound->playMusic(MUSIC, 0.5);
    }
}

void CavernState::buildRoom() {
    std::vector<std::int32_t> cells;
    for (std::int32_t row = 0; row < ROWS; ++row) {
        for (std::int32_t column = 0; column < COLUMNS; ++column) {
            const char c = ROOM[row][column];
            const double x = column * TILE;
            const double y = row * TILE;
            // Rock with open air above wears moss.
            cells.push_back(c != '#' ? 0 : (row > 0 && ROOM[row - 1][column] != '#') ? MOSS : ROCK);
            if (c == 'M') {
                _miner = qdr::make<Miner>(x, y);
            } else if (c == '*') {
                auto gem = qdr::make<QdrSprite>(x + 2, y + 2, QdrGraphicAsset(GEM));
                _gems->add(gem);
                // Each gem bobs up and down for ever, out of step with the others.
                qdr::TweenOptions bob;
                bob.type = QdrTween::PINGPONG;
                bob.ease = QdrEase::sineInOut;
                bob.startDelay = QdrG::random->float_(0, 0.8);
                QdrTween::tween(gem, QdrRecord::of({{"y", y - 1}}), 0.8, bob);
            }
        }
    }
    _map = qdr::make<QdrTilemap>();
    _map->loadMapFromArray(cells, COLUMNS, ROWS, QdrTileGraphic(TILES), TILE, TILE);
}

// A line of text fixed on the screen (not scrolled with the camera), with a shadow.
qdr::Ref<QdrText> CavernState::makeText(double y, std::int32_t size) {
    auto text = qdr::make<QdrText>(4, y, 0, std::string(), size);
    text->setBorderStyle(QdrTextBorderStyle::SHADOW, QdrColor(0xFF000000u));
    text->scrollFactor->set(0, 0);
    add(text);
    return text;
}

void CavernState::update(double elapsed) {
    QdrState::update(elapsed);
    if (_over) {
        if (QdrG::keys->anyJustPressed({QdrKey::SPACE, QdrKey::ENTER}) ||
            QdrG::gamepads->anyJustPressed(QdrGamepadInputID::A)) {
            QdrG::resetState();
        }
        return;
    }
    // Separates the miner from the rock and notes which sides touch, for the next step's jump.
    QdrG::collide(_map.get(), _miner.get());
    QdrG::overlap(_miner.get(), _gems.get(),
                  [this](QdrObject&, QdrObject& gem) { pick(static_cast<QdrSprite&>(gem)); });
    const double before = std::ceil(_timeLeft);
    _timeLeft -= elapsed;
    if (_timeLeft <= 0) {
        endRound();
    } else if (std::ceil(_timeLeft) != before) {
        showHud();
    }
}

void CavernState::pick(QdrSprite& gem) {
    gem.kill();
    QdrG::sound->play(GEM_SOUND);
    _sparks->x = gem.get_x() + gem.get_width() / 2;
    _sparks->y = gem.get_y() + gem.get_height() / 2;
    _sparks->start(true, 0, 12);

    // "+1" rises from the gem and fades.
    _popup->set_text("+1");
    _popup->setPosition(gem.get_x(), gem.get_y() - 4);
    _popup->set_alpha(1);
    if (_popupTween) {
        _popupTween->cancel();
    }
    qdr::TweenOptions rise;
    rise.ease = QdrEase::quadOut;
    _popupTween =
        QdrTween::tween(_popup, QdrRecord::of({{"y", gem.get_y() - 20}, {"alpha", 0.0}}), 0.6, rise);

    ++_score;
    if (_score > _best) {
        _best = _score;
        // The slot is written at once, so the best score outlives a crash or a closed window.
        if (nlohmann::json* data = QdrG::save->get_data()) {
            (*data)[BEST] = _best;
            QdrG::save->flush();
        }
    }
    // All picked: the others come back (the one just picked would be picked again at once).
    if (_gems->countLiving() == 0) {
        _gems->forEach([&gem](const qdr::Ref<QdrSprite>& other) {
            if (other.get() != &gem) {
                other->revive();
            }
        });
    }
    showHud();
}

void CavernState::endRound() {
    _over = true;
    _timeLeft = 0;
    _miner->set_active(false);
    _banner->set_text("Time! Space or (A) plays again");
    _banner->screenCenter(QdrAxes::X);
    QdrTween::tween(_banner, QdrRecord::of({{"alpha", 1.0}}), 0.5);
    showHud();
}

void CavernState::showHud() {
    _hud->set_text("SCORE " + std::to_string(_score) + "   BEST " + std::to_string(_best) + "   TIME " +
                   std::to_string(static_cast<int>(std::ceil(_timeLeft))));
}
