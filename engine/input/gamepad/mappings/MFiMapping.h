#pragma once

#include "engine/input/gamepad/mappings/QdrTableMapping.h"

// An MFi pad. Its axes drive the raw buttons of their own index.
class MFiMapping : public QdrTableMapping {
public:
    void initValues() override;
    std::int32_t axisIndexToRawID(std::int32_t axisID) const override { return axisID; }

protected:
    const QdrGamepadIdTable& table() const override;
};
