/*
 * Holds the engine-wide values in named static slots and hands them out by reference. Most slots
 * have an initialiser that supplies their starting value, from QdrGDefaults for the flags and
 * numbers and from a newly obtained object for the bounds and the generator. The accessors return
 * the slot's own storage, so a write through one of them is seen by every later reader.
 */
#include "engine/system/QdrEngineState.h"

#include "engine/QdrCamera.h"
#include "engine/math/QdrRandom.h"
#include "engine/math/QdrRect.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/system/scaleModes/BaseScaleMode.h"

// The initialiser builds a temporary QdrGDefaults and copies one member out of it, so the default
// is written in that struct alone and changing it there is enough.
QDR_STATE_SLOT QdrStaticSlot<bool> QdrEngineState::renderBlitSlot{"QdrEngineState::renderBlit",
                                                                  [] { return QdrGDefaults{}.renderBlit; }};
QDR_STATE_SLOT QdrStaticSlot<bool> QdrEngineState::renderTileSlot{"QdrEngineState::renderTile",
                                                                  [] { return QdrGDefaults{}.renderTile; }};
QDR_STATE_SLOT QdrStaticSlot<double> QdrEngineState::initialZoomSlot{
    "QdrEngineState::initialZoom", [] { return QdrGDefaults{}.initialZoom; }};
QDR_STATE_SLOT QdrStaticSlot<std::int32_t> QdrEngineState::updateFramerateSlot{
    "QdrEngineState::updateFramerate", [] { return QdrGDefaults{}.updateFramerate; }};

namespace {

// No initialiser is given, so this reference starts out null and callers have to test it before
// use, as they do for the scale mode and the signals.
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<QdrCamera>> engineStateCamera{"QdrEngineState::camera"};
QDR_STATE_SLOT QdrStaticSlot<std::int32_t> engineStateWidth{"QdrEngineState::width",
                                                            [] { return QdrGDefaults{}.width; }};
QDR_STATE_SLOT QdrStaticSlot<std::int32_t> engineStateHeight{"QdrEngineState::height",
                                                             [] { return QdrGDefaults{}.height; }};
// The object model reads these two without a game, so a reset replaces them rather than dropping them.
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<QdrRect>> engineStateWorldBounds{
    "QdrEngineState::worldBounds", [] { return QdrRect::get(0, 0, 0, 0); }};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<QdrRandom>> engineStateRandom{"QdrEngineState::random",
                                                                    [] { return qdr::make<QdrRandom>(); }};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<qdr::BaseScaleMode>> engineStateScaleMode{"QdrEngineState::scaleMode"};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<qdr::SignalFrontEnd>> engineStateSignals{"QdrEngineState::signals"};

} // namespace

// Assigning through the returned reference replaces the camera for everyone; copy the Ref to keep
// the present one.
qdr::Ref<QdrCamera>& QdrEngineState::camera() {
    return engineStateCamera.value;
}

std::int32_t& QdrEngineState::width() {
    return engineStateWidth.value;
}

std::int32_t& QdrEngineState::height() {
    return engineStateHeight.value;
}

qdr::Ref<QdrRect>& QdrEngineState::worldBounds() {
    return engineStateWorldBounds.value;
}

qdr::Ref<QdrRandom>& QdrEngineState::random() {
    return engineStateRandom.value;
}

qdr::Ref<qdr::BaseScaleMode>& QdrEngineState::scaleMode() {
    return engineStateScaleMode.value;
}

qdr::Ref<qdr::SignalFrontEnd>& QdrEngineState::signals() {
    return engineStateSignals.value;
}

// The slots of the front ends with sources of their own (bitmap, cameras, inputs) are defined beside their
// classes, so this source depends on none of them.
