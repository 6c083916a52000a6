// Tile maps at work: a 200 x 200 auto-tiled map of platforms drawn with the embedded auto-tile sheet at
// scale 2. The arrow keys scroll the main camera; a box falls, lands on a platform and slides along it,
// turning at walls and dropping through gaps. A second camera follows the box and draws its own buffer of
// the map; a third camera is hidden and gets none. ESC or the window's close button ends it.
//
// QDR_DEMO_FRAMES=<n> runs on simulated time for n steps, pressing the right arrow for a while and resizing
// the second camera half way, then prints what it saw and exits with status 0 when every check held.
#include "catalogue/DefaultAssetLibrary.h"
#include "core/QdrClass.h"
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/QdrSprite.h"
#include "engine/QdrState.h"
#include "engine/graphics/tile/QdrDrawTilesItem.h"
#include "engine/input/keyboard/QdrKeyboard.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/tile/QdrTilemap.h"
#include "game/EmbeddedCatalogue.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"
#include "tools/demos/Demo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kSide = 200;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;

// Walls round the edge; every tenth row a platform with a gap of 15 tiles in every 45.
std::vector<std::int32_t> level() {
    std::vector<std::int32_t> data(static_cast<std::size_t>(kSide) * kSide, 0);
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            const bool edge = row == 0 || column == 0 || row == kSide - 1 || column == kSide - 1;
            const bool platform = row % 10 == 9 && (column / 15) % 3 != 2;
            data[static_cast<std::size_t>(row) * kSide + column] = edge || platform ? 1 : 0;
        }
    }
    return data;
}

class TilemapDemoState : public QdrState {
public:
    void construct() { QdrState::construct(); }
    const QdrClass* get_qdrClass() const override { return QdrClass::of<TilemapDemoState>(); }

    void create() override {
        _follower = qdr::make<QdrCamera>(400, 200, 220, 140, 1);
        _hidden = qdr::make<QdrCamera>(0, 200, 200, 140, 1);
        _hidden->set_visible(false);
        QdrG::cameras->add(_follower);
        QdrG::cameras->add(_hidden);
        qdr::Ref<QdrGraphic> sheet = QdrGraphic::fromClass(QdrClass::find("quadrillo.tile.GraphicAuto"));
        _map = qdr::make<QdrTilemap>();
        _map->loadMapFromArray(level(), kSide, kSide, sheet, 0, 0, QdrTilemapAutoTiling::AUTO);
        _map->scale->set(2, 2);
        add(_map);
        _map->follow(QdrG::camera.get());

        _box = qdr::make<QdrSprite>(40, 40);
        _box->makeGraphic(12, 12, static_cast<std::int32_t>(0xFFF0A030u));
        _box->acceleration->set(0, 600);
        _box->maxVelocity->set(200, 400);
        _box->velocity->set(90, 0);
        add(_box);

        _follower->follow(_box);
        _map->follow(_follower.get(), 0, false);
        QdrG::signals->postDraw->add(QdrListener<>::bind(this, &TilemapDemoState::countQuads));
    }

    void destroy() override {
        if (QdrG::signals && QdrG::signals->postDraw) {
            QdrG::signals->postDraw->remove(QdrListener<>::bind(this, &TilemapDemoState::countQuads));
        }
        _map = nullptr;
        _box = nullptr;
        _follower = nullptr;
        _hidden = nullptr;
        QdrState::destroy();
    }

    void update(double elapsed) override {
        ++_steps;
        scripted();
        QdrState::update(elapsed);
        QdrG::collide(_map.get(), _box.get());
        if (_box->isTouching(QdrObject::WALL)) {
            _box->velocity->set_x(_box->isTouching(QdrObject::RIGHT) ? -90 : 90);
        }
        const bool onFloor = _box->isTouching(QdrObject::FLOOR);
        if (onFloor && _wasOnFloor) {
            _slid += std::abs(_box->get_x() - _floorX);
        }
        _landed = _landed || onFloor;
        _wasOnFloor = onFloor;
        _floorX = _box->get_x();
        scroll(elapsed);
        if (Demo::stepBudget() > 0 && _steps >= Demo::stepBudget()) {
            report();
            platform::Lib::exit();
        }
    }

private:
    void scroll(double elapsed) {
        QdrCamera& cam = *QdrG::camera;
        const double speed = 300 * elapsed;
        double dx = 0;
        double dy = 0;
        dx += QdrG::keys->checkStatus(kRight, QdrInputState::PRESSED) ? speed : 0;
        dx -= QdrG::keys->checkStatus(kLeft, QdrInputState::PRESSED) ? speed : 0;
        dy += QdrG::keys->checkStatus(kDown, QdrInputState::PRESSED) ? speed : 0;
        dy -= QdrG::keys->checkStatus(kUp, QdrInputState::PRESSED) ? speed : 0;
        cam.scroll->add(dx, dy);
    }

    // The headless run presses the right arrow for a second and resizes the follower half way.
    void scripted() {
        if (Demo::stepBudget() <= 0) {
            return;
        }
        if (_steps == 20 || _steps == 80) {
            platform::KeyboardEvent e(_steps == 20 ? platform::KeyboardEvent::KEY_DOWN
                                                   : platform::KeyboardEvent::KEY_UP,
                                      kRight, 0);
            platform::Lib::stage().dispatchEvent(e);
        }
        if (_steps == Demo::stepBudget() / 2) {
            _columnsBefore = buffer(1) ? buffer(1)->columns : -1;
            _follower->setSize(480, 270);
        }
        if (_steps == Demo::stepBudget() / 2 + 3) {
            _columnsAfter = buffer(1) ? buffer(1)->columns : -1;
        }
    }

    QdrTilemapBuffer* buffer(std::size_t i) const {
        return i < _map->get_buffers().size() ? _map->get_buffers()[i].get() : nullptr;
    }

    // After every draw: the map's quads per camera stay within that camera's window of tiles.
    void countQuads() {
        if (!_map) {
            return;
        }
        QdrCameraList cams = _map->get_cameras();
        for (std::size_t i = 0; cams && i < cams->size(); ++i) {
            std::int32_t quads = 0;
            for (qdr::Ref<QdrDrawBaseItem> item = (*cams)[i]->get_headOfDrawStack(); item;
                 item = item->next) {
                auto* tiles = dynamic_cast<QdrDrawTilesItem*>(item.get());
                if (tiles && tiles->graphics == _map->graphic) {
                    quads += tiles->get_numTiles();
                }
            }
            QdrTilemapBuffer* b = buffer(i);
            const std::int32_t window = b ? b->columns * b->rows : 0;
            _maxQuads = std::max(_maxQuads, quads);
            if ((*cams)[i] == _hidden && quads > 0) {
                _hiddenDrew = true;
            }
            if (quads > window) {
                _overWindow = true;
            }
        }
        ++_draws;
    }

    void report() {
        const bool scrolled = QdrG::camera->scroll->get_x() > 100;
        const bool secondDraws = buffer(1) != nullptr;
        // A refit measures every listed camera, the hidden one too, but only drawn cameras get quads.
        const bool hiddenNone = !_hiddenDrew;
        const bool refit = _columnsBefore == 15 && _columnsAfter == 31;
        const bool ok = _landed && _slid > 64 && scrolled && secondDraws && hiddenNone && refit &&
                        !_overWindow && _draws > 0;
        std::printf("Tilemap demo: %d x %d map, landed %s, slid %.0f px, main camera scrolled to %.0f, "
                    "follower buffer %d -> %d columns, hidden camera %s, at most %d quads per camera "
                    "(within the window: %s): %s\n",
                    kSide, kSide, _landed ? "yes" : "no", _slid, QdrG::camera->scroll->get_x(),
                    _columnsBefore, _columnsAfter, hiddenNone ? "drew nothing" : "DREW", _maxQuads,
                    _overWindow ? "NO" : "yes", ok ? "all checks held" : "CHECKS FAILED");
        std::fflush(stdout);
        Demo::exitCode() = ok ? 0 : 1;
    }

    qdr::Ref<QdrTilemap> _map;
    qdr::Ref<QdrSprite> _box;
    qdr::Ref<QdrCamera> _follower;
    qdr::Ref<QdrCamera> _hidden;
    long _steps = 0;
    bool _landed = false;
    bool _wasOnFloor = false;
    double _floorX = 0;
    bool _hiddenDrew = false;
    double _slid = 0;
    std::int32_t _columnsBefore = -1;
    std::int32_t _columnsAfter = -1;
    std::int32_t _maxQuads = 0;
    bool _overWindow = false;
    long _draws = 0;
};

} // namespace

int main(int, char**) {
    return Demo::run({640, 360, "Tilemap demo",
                      [] {
                          qdr::EmbeddedCatalogue::registerResources();
                          qdr::DefaultAssetLibrary::install();
                          QdrClass::define<TilemapDemoState>("TilemapDemoState");
                          return QdrClass::of<TilemapDemoState>();
                      },
                      [] {}, [] {}, [] { qdr::DefaultAssetLibrary::stopLoader(); }});
}
