#pragma once

#include "core/QdrRefCounted.h"
#include "engine/util/IQdrDestroyable.h"

#include <cstdint>

class QdrSprite;

// Minimal animation controller: what the sprite calls on it (the frame index last shown, the step, the
// copy and the release). Named animations, their callbacks and the pre-rotated animation come with the
// animation work, which replaces this class.
class QdrAnimationController : public QdrRefCounted, public IQdrDestroyable {
public:
    QdrAnimationController() = default;
    void construct(QdrSprite* sprite) { _sprite = sprite; }

    // Index, in the sprite's frames, of the frame last shown; -1 at creation.
    std::int32_t frameIndex = -1;

    void update(double /*elapsed*/) {}
    void destroyAnimations() {}
    void createPrerotated() {}
    QdrAnimationController& copyFrom(const QdrAnimationController& other) {
        frameIndex = other.frameIndex;
        return *this;
    }
    void destroy() override { _sprite = nullptr; }

private:
    // Back-link to the owner, cleared in destroy.
    QdrSprite* _sprite = nullptr;
};
