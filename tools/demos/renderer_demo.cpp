// The platform's renderer at work in the game's window: tiles spinning, tinted and ADD-blended from one
// sheet, a rotating scroll rectangle that clips its moving contents exactly, and vector shapes. Closes on
// ESC, on the window's close button, or after QDR_DEMO_SECONDS.
//
// For the window check: QDR_DEMO_PACING=1 counts the frames of five seconds at 60 per second (from the
// 30th frame on), then sets the frame rate to 10, counts five more seconds, prints both counts and exits.
// The seconds are the pacer's own: each frame is placed by its deadline on the frame grid, not by when a
// loaded machine got round to it, and the grid periods a long stall dropped are counted apart, so the
// counts say whether every period got its frame event at the rate asked for, whatever the load.
// QDR_DEMO_SCREENSHOT=<file.bmp> saves the first frame drawn from the 30th on.
#include "core/QdrNum.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Tilesheet.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"
#include "tools/demos/DemoExit.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int kFlags = Tilesheet::TILE_TRANS_2x2 | Tilesheet::TILE_RECT | Tilesheet::TILE_ALPHA;

// A 64 x 64 sheet of four 32 x 32 cells: white, orange, cyan and a framed magenta square.
qdr::Ref<BitmapData> makeSheet() {
    auto b = qdr::make<BitmapData>(64, 64, true, 0);
    b->fillRect(Rectangle(0, 0, 32, 32), static_cast<std::int32_t>(0xFFFFFFFFu));
    b->fillRect(Rectangle(32, 0, 32, 32), static_cast<std::int32_t>(0xFFFF9020u));
    b->fillRect(Rectangle(0, 32, 32, 32), static_cast<std::int32_t>(0xFF20E0FFu));
    b->fillRect(Rectangle(32, 32, 32, 32), static_cast<std::int32_t>(0xFFFFFFFFu));
    b->fillRect(Rectangle(36, 36, 24, 24), static_cast<std::int32_t>(0xFFE020C0u));
    return b;
}

void addTile(std::vector<double>& d, double cx, double cy, int cell, double angle, double scale,
             const double* rgb, double alpha) {
    const double c = std::cos(angle) * scale;
    const double s = std::sin(angle) * scale;
    // Rotate about the tile's centre: origin = centre - M * (16, 16).
    const double tx = cx - (c * 16 - s * 16);
    const double ty = cy - (s * 16 + c * 16);
    d.insert(d.end(),
             {tx, ty, static_cast<double>(cell % 2 * 32), cell < 2 ? 0.0 : 32.0, 32, 32, c, s, -s, c});
    if (rgb) {
        d.insert(d.end(), {rgb[0], rgb[1], rgb[2]});
    }
    d.push_back(alpha);
}

double envNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    return v ? std::atof(v) : fallback;
}

} // namespace

int main(int, char**) {
    const double seconds = envNumber("QDR_DEMO_SECONDS", 0);
    const bool pacing = envNumber("QDR_DEMO_PACING", 0) != 0;
    const char* shot = std::getenv("QDR_DEMO_SCREENSHOT");
    const int code = Lib::runGuarded([&] {
        WindowSettings ws;
        ws.color = 0x101828;
        Application app(ws);
        DemoExit::keepLibrariesLoaded();
        Stage& stage = app.stage();
        std::printf("Renderer demo: window \"%s\" %dx%d (ESC closes).\n", SDL_GetWindowTitle(app.window()),
                    stage.get_stageWidth(), stage.get_stageHeight());
        std::fflush(stdout);

        auto sheet = qdr::make<Tilesheet>(makeSheet());
        auto tiles = qdr::make<Sprite>();
        Lib::current()->addChild(tiles);

        // A rotating 300 x 200 window onto a field of drifting tiles.
        auto pivot = qdr::make<Sprite>();
        pivot->set_x(980);
        pivot->set_y(360);
        Lib::current()->addChild(pivot);
        auto view = qdr::make<Sprite>();
        view->set_x(-150);
        view->set_y(-100);
        view->set_scrollRect(Rectangle(0, 0, 300, 200));
        pivot->addChild(view);

        auto shapes = qdr::make<Shape>();
        auto g = shapes->get_graphics();
        g->beginFill(0x2040A0);
        g->drawRoundRect(60, 520, 260, 150, 40);
        g->endFill();
        g->lineStyle(4, 0xFFE040);
        g->beginFill(0xE04060, 0.8);
        g->drawCircle(190, 595, 55);
        g->endFill();
        g->lineStyle();
        g->beginFill(0x40E080);
        g->moveTo(380, 670);
        g->curveTo(450, 480, 520, 670);
        g->lineTo(380, 670);
        g->endFill();
        g->beginFill(0xFFFFFF, 0.9);
        g->drawEllipse(560, 560, 140, 70);
        g->endFill();
        Lib::current()->addChild(shapes);

        int frame = 0;
        int start = -1;
        std::vector<double> data;
        // The pacing count: per phase (60, then 10 frames a second) the frames dispatched and the grid
        // periods dropped, measured on the frame grid from the deadline `phaseStart`.
        int phase = 0;
        const double rates[2] = {60, 10};
        int counts[2] = {0, 0};
        long dropped[2] = {0, 0};
        double phaseStart = 0;
        double lastDeadline = 0;
        stage.addEventListener(KeyboardEvent::KEY_DOWN, [&](Event& e) {
            if (static_cast<KeyboardEvent&>(e).keyCode == 27) {
                app.stop();
            }
        });
        stage.addEventListener(Event::ENTER_FRAME, [&](Event&) {
            const int now = Lib::getTimer();
            if (start < 0) {
                start = now;
            }
            const double deadline = app.pacer().lastDeadline();
            // The pacing count starts once start-up work (first uploads and rasters) is behind.
            if (pacing && frame == 30) {
                phaseStart = deadline;
                lastDeadline = deadline;
            }
            if (pacing && frame >= 30) {
                const double period = 1 / rates[phase];
                const double phaseEnd = phaseStart + 5;
                // Periods skipped since the last frame, up to the end of the phase.
                const double gapEnd = std::min(deadline, phaseEnd);
                if (gapEnd > lastDeadline) {
                    dropped[phase] += std::max(std::lround((gapEnd - lastDeadline) / period) - 1, 0L);
                }
                lastDeadline = deadline;
                if (deadline >= phaseEnd - period / 2) {
                    if (phase == 1) {
                        std::printf("frames at 60: %d (%ld dropped)\nframes at 10: %d (%ld dropped)\n",
                                    counts[0], dropped[0], counts[1], dropped[1]);
                        std::fflush(stdout);
                        app.stop();
                        return;
                    }
                    phase = 1;
                    phaseStart = deadline;
                    stage.set_frameRate(rates[1]);
                }
                ++counts[phase];
            } else if (seconds > 0 && now - start >= qdr::toInt32(seconds * 1000)) {
                app.stop();
                return;
            }
            const double t = frame / 60.0;
            ++frame;
            auto tg = tiles->get_graphics();
            tg->clear();
            data.clear();
            // Spinning plain tiles and tinted ones in one sheet...
            for (int i = 0; i < 60; ++i) {
                const double x = 80 + (i % 12) * 60;
                const int row = i / 12;
                const double y = 70 + row * 60.0;
                addTile(data, x, y, i % 4, t * (1 + i % 3) + i, 0.8 + 0.3 * std::sin(t + i), nullptr, 1);
            }
            tg->drawTiles(sheet, data, true, kFlags);
            data.clear();
            const double tints[3][3] = {{1, 0.3, 0.3}, {0.3, 1, 0.3}, {0.4, 0.5, 1}};
            for (int i = 0; i < 24; ++i) {
                addTile(data, 80 + i * 30, 400, 0, -t * 2 + i * 0.3, 0.6, tints[i % 3],
                        0.5 + 0.5 * std::sin(t * 3 + i));
            }
            tg->drawTiles(sheet, data, false, kFlags | Tilesheet::TILE_RGB);
            // ... and glowing tiles ADDed over them.
            data.clear();
            for (int i = 0; i < 12; ++i) {
                addTile(data, 100 + i * 55 + 20 * std::sin(t + i), 400 + 30 * std::cos(t * 2 + i), 1, t, 1.4,
                        nullptr, 0.6);
            }
            tg->drawTiles(sheet, data, true, kFlags | Tilesheet::TILE_BLEND_ADD);

            pivot->set_rotation(t * 20);
            auto vg = view->get_graphics();
            vg->clear();
            vg->beginFill(0x302050);
            vg->drawRect(0, 0, 300, 200);
            vg->endFill();
            data.clear();
            for (int i = 0; i < 30; ++i) {
                const double x = std::fmod(i * 47 + t * 80, 420) - 60;
                const double y = std::fmod(i * 31 + t * 25, 280) - 40;
                addTile(data, x, y, 3 - i % 2, t + i, 1.5, nullptr, 1);
            }
            vg->drawTiles(sheet, data, true, kFlags);
        });
        if (shot) {
            // A late machine can skip drawing frame 30 (the pacer catches up with updates alone), so the
            // shot is the first frame drawn from the 30th on.
            app.set_afterDraw([&, taken = false]() mutable {
                if (frame < 30 || taken) {
                    return;
                }
                taken = true;
                const int w = stage.get_stageWidth();
                const int h = stage.get_stageHeight();
                std::vector<std::uint32_t> px = app.readPixels(0, 0, w, h);
                SDL_Surface* s =
                    SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
                if (s) {
                    SDL_SaveBMP(s, shot);
                    SDL_FreeSurface(s);
                    std::printf("screenshot: %s\n", shot);
                    std::fflush(stdout);
                }
            });
        }
        app.run();
        Lib::current()->removeChildren();
    });
    DemoExit::quitSdl();
    return code;
}
