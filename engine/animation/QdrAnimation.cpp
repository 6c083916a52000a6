/*
 * Steps a position through a shared list of frame indices as time accumulates. A constructed
 * animation is both paused and finished, so update() does nothing until play() clears those flags.
 * Each move of the position goes through set_curFrame(), which hands the matching list entry to
 * set_curIndex() and reports to the controller's finish callback while the animation is finished.
 * Those callbacks can replace or destroy the animation mid-step.
 */
#include "engine/animation/QdrAnimation.h"

#include "core/QdrClass.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/math/QdrRandom.h"
#include "engine/system/QdrEngineState.h"

void QdrAnimation::construct(QdrAnimationController* parent_, const std::string& name_, FrameList frames_,
                             std::int32_t frameRate_, bool looped_, bool flipX_, bool flipY_) {
    QdrBaseAnimation::construct(parent_, name_);
    set_frameRate(frameRate_);
    frames = frames_ ? std::move(frames_) : std::make_shared<std::vector<std::int32_t>>();
    looped = looped_;
    flipX = flipX_;
    flipY = flipY_;
}

const QdrClass* QdrAnimation::get_qdrClass() const {
    return QdrClass::of<QdrAnimation>();
}

void QdrAnimation::destroy() {
    // Drops only this animation's share; clones and other holders keep the list.
    frames = nullptr;
    // A destroyed animation never advances again, whoever still holds it.
    finished = true;
    paused = true;
    QdrBaseAnimation::destroy();
}

// The clone shares the frame list but starts finished and paused, with none of the playback state.
qdr::Ref<QdrBaseAnimation> QdrAnimation::clone(QdrAnimationController* parent_) {
    return qdr::make<QdrAnimation>(parent_, nameOrEmpty(), frames, frameRate, looped, flipX, flipY);
}

void QdrAnimation::reportFinish() {
    if (parent && parent->finishCallback) {
        // A copy: the callback may replace itself.
        auto callback = parent->finishCallback;
        callback(nameOrEmpty());
    }
}

void QdrAnimation::play(bool force, bool reversed_, std::int32_t frame) {
    // An unforced call in the same direction only lifts a pause; the requested frame is ignored.
    if (!force && !finished && reversed_ == reversed) {
        paused = false;
        finished = false;
        return;
    }
    reversed = reversed_;
    _frameTimer = 0;
    paused = false;
    finished = delay == 0;
    const std::int32_t max = get_numFrames() - 1;
    if (frame < 0) {
        set_curFrame(QdrEngineState::random()->int_(0, max));
    } else {
        if (frame > max) {
            frame = max;
        }
        // Frames count from where playback starts: with 8 frames reversed, frame 2 becomes
        // position 7 - 2 = 5.
        set_curFrame(reversed ? max - frame : frame);
    }
    // An untimed animation reports twice: once from the position set above, once here.
    if (finished) {
        reportFinish();
    }
}

void QdrAnimation::restart() {
    play(true, reversed, 0);
}

void QdrAnimation::stop() {
    finished = true;
    paused = true;
}

void QdrAnimation::reset() {
    // Marks it finished first, so the set_curFrame() below also reports a finish.
    stop();
    set_curFrame(reversed ? get_numFrames() - 1 : 0);
}

void QdrAnimation::finish() {
    stop();
    set_curFrame(reversed ? 0 : get_numFrames() - 1);
}

void QdrAnimation::pause() {
    paused = true;
}

void QdrAnimation::resume() {
    paused = false;
}

void QdrAnimation::reverse() {
    reversed = !reversed;
    // A running animation turns round where it is; a finished one replays from the new direction's
    // start.
    if (finished) {
        play(false, reversed, 0);
    }
}

std::int32_t QdrAnimation::set_frameRate(std::int32_t rate) {
    delay = 0;
    frameRate = rate;
    if (rate > 0) {
        delay = 1.0 / rate;
    }
    return rate;
}

std::int32_t QdrAnimation::set_curFrame(std::int32_t frame) {
    const std::int32_t max = get_numFrames() - 1;
    // Progress in the playing direction: with 5 frames reversed, position -1 gives 4 + 1 = 5, past
    // the end.
    const std::int32_t directed = reversed ? max - frame : frame;
    if (directed < 0) {
        // An empty list has no position to draw from.
        curFrame = max >= 0 ? QdrEngineState::random()->int_(0, max) : 0;
    } else if (!looped && directed > max) {
        finished = true;
        curFrame = reversed ? 0 : max;
    } else {
        curFrame = frame;
    }
    const bool inside = frames && curFrame >= 0 && curFrame < get_numFrames();
    set_curIndex(inside ? (*frames)[static_cast<std::size_t>(curFrame)] : 0);
    if (finished && parent) {
        reportFinish();
    }
    return frame;
}

void QdrAnimation::update(double elapsed) {
    if (delay == 0 || finished || paused) {
        return;
    }
    // The callbacks below may play another animation, remove this one or destroy the sprite.
    qdr::Ref<QdrAnimation> self = qdr::self(this);
    _frameTimer += elapsed;
    // Catches up on long steps: a 0.1 delay and 0.35 on the timer give three moves. The flags and
    // list are tested again because callbacks can change them.
    while (_frameTimer > delay && !finished && !paused && frames) {
        _frameTimer -= delay;
        const std::int32_t last = get_numFrames() - 1;
        std::int32_t next;
        if (reversed) {
            // Without looping the position runs one past the end, which set_curFrame() turns into
            // a finish.
            next = (looped && curFrame == 0) ? last : curFrame - 1;
        } else {
            next = (looped && curFrame == last) ? 0 : curFrame + 1;
        }
        set_curFrame(next);
        if (!parent || parent->get_curAnim().get() != this) {
            break;
        }
    }
}
