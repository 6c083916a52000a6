#pragma once

#include "core/Ref.h"
#include "engine/QdrBasic.h"
#include "platform/display/BitmapData.h"

// Minimal sub-state background: the one transparent pixel whose colour the sub-state sets. Stretching it
// over the cameras comes with the sprites.
class QdrBGSprite : public QdrBasic {
public:
    QdrBGSprite() = default;
    void construct() {
        QdrBasic::construct();
        pixels = qdr::make<platform::BitmapData>(1, 1, true, 0);
    }
    void destroy() override {
        pixels = nullptr;
        QdrBasic::destroy();
    }

    Ref<platform::BitmapData> pixels;
};
