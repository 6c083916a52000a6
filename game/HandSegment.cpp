/*
 * Builds one arm segment in a fixed order (base sprite, atlas picture, colour, then body) through
 * segment_look; a later colour change repeats only the colour step, with its flag set to true.
 */
#include "game/HandSegment.h"

#include "core/QdrClass.h"
#include "game/SegmentLook.h"

void HandSegment::construct() {
    QdrPhysSprite::construct();
    segment_look::dress(*this, "hand", ATLAS, ATLAS_DESCRIPTION, "arm",
                        {"ORANGE", "BLUE", "GREEN", "YELLOW"});
    segment_look::wearDjColor(*this, false);
    segment_look::shape(*this, DancerRig::HAND_SIZE, DancerRig::HAND_SIZE, physkit::BodyType::DYNAMIC);
}

const QdrClass* HandSegment::get_qdrClass() const {
    return QdrClass::of<HandSegment>();
}

void HandSegment::changeColor(std::int32_t /*colorID*/) {
    segment_look::wearDjColor(*this, true);
}
