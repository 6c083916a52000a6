#pragma once

#include "core/QdrRefCounted.h"
#include "engine/QdrObject.h"

#include <cstdint>
#include <functional>

class QdrTile;

/// How the tiles of chosen tile indexes collide with objects of one exact class: the collision sides they
/// take towards such objects, a callback after an overlap and a test that decides whether an overlap counts.
/// The tile handed to the callbacks is the map's shared tile object, placed on the cell in question.
class QdrTileFilter : public QdrRefCounted {
public:
    using OverlapCallback = std::function<void(QdrTile&, QdrObject&)>;
    using ProcessCallback = std::function<bool(QdrTile&, QdrObject&)>;

    QdrTileFilter() = default;
    void construct(std::int32_t collisions_ = QdrObject::ANY, OverlapCallback overlapCallback_ = nullptr,
                   ProcessCallback processCallback_ = nullptr) {
        collisions = collisions_;
        overlapCallback = std::move(overlapCallback_);
        processCallback = std::move(processCallback_);
    }
    const QdrClass* get_qdrClass() const override;

    std::int32_t collisions = QdrObject::ANY;
    OverlapCallback overlapCallback;
    ProcessCallback processCallback;
};
