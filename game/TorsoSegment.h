#pragma once

#include "engine/addons/phys/QdrPhysSprite.h"

#include <cstdint>

// One segment of the dancer's torso, or the head: an atlas picture per dancer colour and a 96-wide box
// body (96 x 96 for the head, 96 x 48 else), static or dynamic, of the puppet's material.
class TorsoSegment : public QdrPhysSprite {
public:
    static constexpr const char* TORSO_ATLAS = "assets/images/torso.png";
    static constexpr const char* TORSO_ATLAS_DESCRIPTION = "assets/images/torso.xml";
    static constexpr const char* HEAD_ATLAS = "assets/images/head.png";
    static constexpr const char* HEAD_ATLAS_DESCRIPTION = "assets/images/head.xml";

    TorsoSegment() = default;
    void construct(bool isStatic = false, bool isHead = false);
    const QdrClass* get_qdrClass() const override;

    // Restarts the animation of the colour `Reg.djColorID` names; the argument is not otherwise used.
    virtual void changeColor(std::int32_t colorID);
};
