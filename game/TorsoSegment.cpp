/*
 * Builds one segment in a fixed order: frames and colour animations, then the colour worn, which
 * needs those animations, then the box body.
 */
#include "game/TorsoSegment.h"

#include "core/QdrClass.h"
#include "game/SegmentLook.h"

void TorsoSegment::construct(bool isStatic, bool isHead) {
    QdrPhysSprite::construct();
    if (isHead) {
        segment_look::dress(*this, "head", HEAD_ATLAS, HEAD_ATLAS_DESCRIPTION, "head",
                            {"ORANGE", "BLUE", "GREEN", "YELLOW"});
    } else {
        segment_look::dress(*this, "torso", TORSO_ATLAS, TORSO_ATLAS_DESCRIPTION, "torso",
                            {"ORANGE", "BLUE", "YELLOW", "GREEN"});
    }
    segment_look::wearDjColor(*this, false);
    // The box takes its size from the rig's constants, not from the picture.
    segment_look::shape(*this, DancerRig::SEGMENT_WIDTH,
                        isHead ? DancerRig::HEAD_HEIGHT : DancerRig::TORSO_HEIGHT,
                        isStatic ? physkit::BodyType::STATIC : physkit::BodyType::DYNAMIC);
}

const QdrClass* TorsoSegment::get_qdrClass() const {
    return QdrClass::of<TorsoSegment>();
}

void TorsoSegment::changeColor(std::int32_t /*colorID*/) {
    // Forced, so a colour already playing starts over as well.
    segment_look::wearDjColor(*this, true);
}
