#pragma once

#include "core/Ref.h"
#include "engine/QdrSprite.h"

/// The background of a sub-state: one white pixel of its own, drawn stretched over the whole of every
/// visible camera it is on. Its tint and alpha (or the pixel itself) give the colour; its position, scale,
/// angle and scroll factor play no part.
class QdrBGSprite : public QdrSprite {
public:
    QdrBGSprite() = default;
    void construct();

    const QdrClass* get_qdrClass() const override;

    void draw() override;
};
