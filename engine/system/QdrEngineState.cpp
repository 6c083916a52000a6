#include "engine/system/QdrEngineState.h"

#include "engine/QdrCamera.h"
#include "engine/math/QdrRandom.h"
#include "engine/math/QdrRect.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/InputFrontEnd.h"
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

Ref<BitmapFrontEnd>& QdrEngineState::bitmap() {
    static Ref<BitmapFrontEnd> value;
    return value;
}

Ref<CameraFrontEnd>& QdrEngineState::cameras() {
    static Ref<CameraFrontEnd> value;
    return value;
}

Ref<InputFrontEnd>& QdrEngineState::inputs() {
    static Ref<InputFrontEnd> value;
    return value;
}
