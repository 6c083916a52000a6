#pragma once

#include "engine/input/gamepad/mappings/QdrTableMapping.h"

// A PS Vita. Its axes drive no button; both sticks' y axes run upside down.
class PSVitaMapping : public QdrTableMapping {
public:
    void initValues() override;
    bool isAxisFlipped(std::int32_t axisID) const override;

protected:
    const QdrGamepadIdTable& table() const override;
};
