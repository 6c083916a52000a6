#pragma once

#include "engine/input/gamepad/mappings/QdrTableMapping.h"

namespace qdr {

/// A PS Vita. Its axes drive no button; both sticks' y axes run upside down.
class PSVitaMapping : public QdrTableMapping {
public:
    bool isAxisFlipped(std::int32_t axisID) const override;
    std::int32_t axisIndexToRawID(std::int32_t /*axisID*/) const override { return -1; }

protected:
    const Layout& layout() const override;
};

} // namespace qdr
