/*
 * Sets up and takes down the object that the cells of one tile index share.
 */
#include "engine/tile/QdrTile.h"

#include "core/QdrClass.h"

void QdrTile::construct(QdrBaseTilemap* tilemap_, std::int32_t index_, double width_, double height_,
                        bool visible_, std::int32_t allowCollisions_) {
    // Cleared by hand, because default member values apply only when an object is created and not
    // when construct runs again.
    filters.reset();
    mapIndex = 0;
    QdrObject::construct(0, 0, width_, height_);
    set_immovable(true);
    set_moves(false);
    tilemap = tilemap_;
    index = index_;
    set_visible(visible_);
    set_allowCollisions(allowCollisions_);
}

const QdrClass* QdrTile::get_qdrClass() const {
    return QdrClass::of<QdrTile>();
}

void QdrTile::destroy() {
    if (filters) {
        for (auto& [name, filter] : *filters) {
            // Emptying the callbacks frees what they captured even if someone else still holds the
            // filter.
            if (filter) {
                filter->overlapCallback = nullptr;
                filter->processCallback = nullptr;
            }
        }
        filters.reset();
    }
    tilemap = nullptr;
    frame = nullptr;
    QdrObject::destroy();
}
