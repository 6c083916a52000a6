#pragma once

#include "engine/addons/phys/QdrPhysSprite.h"

#include <cstdint>

// One segment of a dancer's arm: an atlas picture per dancer colour and a dynamic 32 x 32 box body of the
// puppet's material.
class HandSegment : public QdrPhysSprite {
public:
    static constexpr const char* ATLAS = "assets/images/hand.png";
    static constexpr const char* ATLAS_DESCRIPTION = "assets/images/hand.xml";

    HandSegment() = default;
    void construct();
    const QdrClass* get_qdrClass() const override;

    // Restarts the animation of the colour `Reg.djColorID` names; the argument is not otherwise used.
    virtual void changeColor(std::int32_t colorID);
};
