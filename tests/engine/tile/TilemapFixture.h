/*
 * Sets the engine's static facade up for tile rendering without starting a game, and offers
 * builders for cameras, tile sheets and maps along with helpers that turn results into comparable
 * values. The state lives in statics shared by the whole process, so whatever SetUp() changes
 * outlasts a test unless TearDown() undoes it. Nothing here advances a frame: a test makes a map,
 * has it drawn to a camera itself and then counts the queued quads.
 */
#pragma once

#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/graphics/tile/QdrDrawTilesItem.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/scaleModes/BaseScaleMode.h"
#include "engine/tile/QdrTilemap.h"
#include "platform/assets/Assets.h"
#include "platform/display/BitmapData.h"
#include "tests/support/DirectoryAssetLibrary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The facade in tile rendering with one 320 x 240 camera and the repository's files as assets.
class TilemapFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QdrG::staticInit();
        // The two render flags are written before initRenderMethod(), so that call already runs
        // with tile rendering chosen.
        QdrG::renderTile = true;
        QdrG::renderBlit = false;
        QdrG::initRenderMethod();
        QdrG::get_scaleMode()->scale->set(1, 1);
        QdrG::initialZoom = 1;
        // defaultZoom() hands out a reference to shared state, so this assignment holds for later
        // cameras until TearDown() puts 0 back.
        QdrCamera::defaultZoom() = 1;
        QdrG::width = 320;
        QdrG::height = 240;
        DirectoryAssetLibrary::registerRepository();
        camera = addCamera(320, 240);
        QdrG::camera = camera;
    }
    void TearDown() override {
        // The fixture's own reference goes first, so it does not keep the camera alive past the
        // shutdown of the facade. The bitmap cache is reset while the facade is still up.
        camera = nullptr;
        QdrCamera::defaultZoom() = 0;
        QdrG::bitmap->reset();
        QdrG::shutdown();
        platform::Assets::shutdown();
    }

    static qdr::Ref<QdrCamera> addCamera(std::int32_t w, std::int32_t h) {
        qdr::Ref<QdrCamera> c = qdr::make<QdrCamera>(0, 0, w, h, 1);
        QdrG::cameras->add(c);
        return c;
    }
    // A sheet of `count` square tiles of `size` pixels in one row, tile k filled with colour 0xFF000000 + k
    // + 1.
    static qdr::Ref<platform::BitmapData> sheet(int count, int size = 16) {
        auto b = qdr::make<platform::BitmapData>(count * size, size, true, 0);
        for (int k = 0; k < count; ++k) {
            // Each tile gets its own colour, so a pixel tells which tile it came from: tile 3
            // starts at x = 48 and holds 0xFF000004. The sum is made unsigned and then cast,
            // because the fill takes a signed colour.
            b->fillRect(platform::Rectangle(k * size, 0, size, size),
                        static_cast<std::int32_t>(0xFF000001u + k));
        }
        return b;
    }
    // A map of 16-pixel tiles over a 4-tile sheet from rows of values.
    static qdr::Ref<QdrTilemap> mapOf(const std::vector<std::vector<std::int32_t>>& rows, int tiles = 4,
                                      std::optional<QdrTilemapAutoTiling> autoTile = std::nullopt) {
        qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
        map->loadMapFrom2DArray(rows, sheet(tiles), 16, 16, autoTile);
        return map;
    }
    // Quads the camera's draw stack holds this frame.
    static std::int32_t quadsOf(const QdrCamera& c) {
        std::int32_t n = 0;
        // The stack is a linked list walked through next. Items of another kind fail the cast and
        // add nothing, and an empty stack gives 0.
        for (qdr::Ref<QdrDrawBaseItem> item = c.get_headOfDrawStack(); item; item = item->next) {
            if (auto* tiles = dynamic_cast<QdrDrawTilesItem*>(item.get())) {
                n += tiles->get_numTiles();
            }
        }
        return n;
    }
    // Copies the points into plain pairs in the same order, so that tests compare coordinates and
    // not the identity of the references. Each reference must be non-null.
    static std::vector<std::pair<double, double>> coords(const std::vector<qdr::Ref<QdrPoint>>& points) {
        std::vector<std::pair<double, double>> out;
        for (const qdr::Ref<QdrPoint>& p : points) {
            out.emplace_back(p->get_x(), p->get_y());
        }
        return out;
    }

    qdr::Ref<QdrCamera> camera;
};
