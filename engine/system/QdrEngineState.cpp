#include "engine/system/QdrEngineState.h"

#include "engine/QdrCamera.h"
#include "engine/math/QdrRandom.h"
#include "engine/math/QdrRect.h"
#include "engine/system/scaleModes/BaseScaleMode.h"

Ref<QdrCamera>& QdrEngineState::camera() {
    static Ref<QdrCamera> value;
    return value;
}

std::int32_t& QdrEngineState::width() {
    static std::int32_t value = 0;
    return value;
}

std::int32_t& QdrEngineState::height() {
    static std::int32_t value = 0;
    return value;
}

Ref<QdrRect>& QdrEngineState::worldBounds() {
    static Ref<QdrRect> value = QdrRect::get(0, 0, 0, 0);
    return value;
}

Ref<QdrRandom>& QdrEngineState::random() {
    static Ref<QdrRandom> value = qdr::make<QdrRandom>();
    return value;
}

Ref<BaseScaleMode>& QdrEngineState::scaleMode() {
    static Ref<BaseScaleMode> value;
    return value;
}

// The front ends' slots (bitmap, cameras, inputs) are defined beside their classes, so this source depends
// on no front end.
