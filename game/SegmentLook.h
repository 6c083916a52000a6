#pragma once

#include "engine/QdrSprite.h"
#include "engine/addons/phys/QdrPhysSprite.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "game/DancerRig.h"
#include "game/GraphicsCache.h"
#include "game/Reg.h"

#include <string>
#include <vector>

// How the puppet's segments look: the frames of one atlas, one single-frame animation per dancer colour,
// and the colour of `Reg` worn.
namespace segment_look {

// Frames of the atlas `image` described by `description`, cached as `key` (none when it cannot be read),
// then one animation per colour in the given order, each showing the frame "<prefix>_<COLOUR>.png".
inline void dress(QdrSprite& sprite, const std::string& key, const char* image, const char* description,
                  const std::string& prefix, const std::vector<std::string>& colourOrder) {
    qdr::Ref<QdrGraphic> graphic = GraphicsCache::loadGraphicFromAtlas(key, image, description);
    sprite.set_frames(graphic ? qdr::Ref<QdrFramesCollection>(graphic->get_atlasFrames()) : nullptr);
    for (const std::string& colour : colourOrder) {
        sprite.animation->addByNames(colour, {prefix + "_" + colour + ".png"}, 60);
    }
}

// Plays the animation of the colour `Reg.djColorID` names; an index outside the list shows nothing new.
inline void wearDjColor(QdrSprite& sprite, bool force) {
    if (Reg::djColorID < 0 || static_cast<std::size_t>(Reg::djColorID) >= Reg::djColors.size()) {
        return;
    }
    sprite.animation->play(Reg::djColors[static_cast<std::size_t>(Reg::djColorID)], force);
}

// The segment's box body of that size and type, centred on its position, of the puppet's material.
inline void shape(QdrPhysSprite& sprite, double width, double height, physkit::BodyType type) {
    sprite.createRectangularBody(width, height, type);
    const DancerRig::MaterialNumbers& m = DancerRig::SEGMENT_MATERIAL;
    sprite.setBodyMaterial(m.elasticity, m.dynamicFriction, m.staticFriction, m.density, m.rollingFriction);
}

} // namespace segment_look
