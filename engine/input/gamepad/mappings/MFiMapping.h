#pragma once

#include "engine/input/gamepad/mappings/QdrTableMapping.h"

namespace qdr {

/// An MFi pad. Its axes drive the raw buttons of their own index.
class MFiMapping : public QdrTableMapping {
protected:
    const Layout& layout() const override;
};

} // namespace qdr
