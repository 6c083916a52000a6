#pragma once

#include <functional>

class QdrBasic;
class QdrCamera;
class QdrObject;

/// What collision asks of a tile map (an object of kind 3): the tile map takes the work over, calling the
/// routine for each solid tile that the object overlaps. The tile-map classes implement it.
class IQdrTilemapCollision {
public:
    using TileCallback = std::function<bool(QdrObject&, QdrObject&)>;

    virtual ~IQdrTilemapCollision() = default;
    // Calls callback(tile, object), or callback(object, tile) with flip; true when any call answered true.
    virtual bool overlapsWithCallback(QdrObject& object, const TileCallback& callback, bool flip) = 0;
    virtual bool overlapsTilemap(QdrBasic* objectOrGroup, bool inScreenSpace, QdrCamera* camera) = 0;
    virtual bool overlapsTilemapAt(double x, double y, QdrBasic* objectOrGroup, bool inScreenSpace,
                                   QdrCamera* camera) = 0;

protected:
    IQdrTilemapCollision() = default;
    IQdrTilemapCollision(const IQdrTilemapCollision&) = default;
    IQdrTilemapCollision& operator=(const IQdrTilemapCollision&) = default;
};
