#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/math/QdrPoint.h"
#include "engine/util/IQdrDestroyable.h"
#include "engine/util/helpers/QdrBounds.h"

#include <optional>
#include <string>

/// Start and end bounds of a 2D value: four pooled points owned from construction until `destroy`, which puts
/// them back. After `destroy` the points are null; `set` then has nothing to write and `equals` compares
/// only null with null.
class QdrPointRangeBounds : public QdrRefCounted, public IQdrDestroyable {
public:
    using Coord = std::optional<double>;

    QdrPointRangeBounds() = default;
    void construct(double startMinX, Coord startMinY = std::nullopt, Coord startMaxX = std::nullopt,
                   Coord startMaxY = std::nullopt, Coord endMinX = std::nullopt, Coord endMinY = std::nullopt,
                   Coord endMaxX = std::nullopt, Coord endMaxY = std::nullopt);

    // Writes the eight coordinates in order; each omitted one falls back as the engine's ranges do.
    virtual QdrPointRangeBounds& set(double startMinX, Coord startMinY = std::nullopt,
                                     Coord startMaxX = std::nullopt, Coord startMaxY = std::nullopt,
                                     Coord endMinX = std::nullopt, Coord endMinY = std::nullopt,
                                     Coord endMaxX = std::nullopt, Coord endMaxY = std::nullopt);
    // Pairwise QdrPoint::equals: within 1e-7; a weak point of the other object goes back to its pool.
    virtual bool equals(QdrPointRangeBounds& pointRangeBounds);
    void destroy() override;
    // The eight coordinates; a point already put back by destroy shows as null.
    virtual std::string toString() const;

    qdr::Ref<QdrBounds<qdr::Ref<QdrPoint>>> start;
    qdr::Ref<QdrBounds<qdr::Ref<QdrPoint>>> end;
    bool active = true;
};
