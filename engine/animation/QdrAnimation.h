#pragma once

#include "engine/animation/QdrBaseAnimation.h"

#include <cstdint>
#include <memory>
#include <vector>

/// A timed run over a list of frame indices: a whole number of frames per second, once or looped,
/// forwards or backwards, optionally mirrored. The frame list is shared, not copied: animations built from
/// one list (and clones) see each other's appends.
class QdrAnimation : public QdrBaseAnimation {
public:
    using FrameList = std::shared_ptr<std::vector<std::int32_t>>;

    QdrAnimation() = default;
    void construct(QdrAnimationController* parent_, const std::string& name_, FrameList frames_,
                   std::int32_t frameRate_ = 0, bool looped_ = true, bool flipX_ = false,
                   bool flipY_ = false);

    const QdrClass* get_qdrClass() const override;

    double delay = 0;
    bool finished = true;
    bool paused = true;
    bool looped = true;
    bool reversed = false;
    bool flipX = false;
    bool flipY = false;
    // Null once destroyed.
    FrameList frames;

    void destroy() override;
    void update(double elapsed) override;
    qdr::Ref<QdrBaseAnimation> clone(QdrAnimationController* parent_) override;
    virtual void play(bool force = false, bool reversed_ = false, std::int32_t frame = 0);
    virtual void restart();
    virtual void stop();
    virtual void reset();
    virtual void finish();
    virtual void pause();
    virtual void resume();
    virtual void reverse();

    std::int32_t get_frameRate() const { return frameRate; }
    virtual std::int32_t set_frameRate(std::int32_t rate);
    std::int32_t get_curFrame() const { return curFrame; }
    virtual std::int32_t set_curFrame(std::int32_t frame);
    std::int32_t get_numFrames() const { return frames ? static_cast<std::int32_t>(frames->size()) : 0; }
    double get_frameTimer() const { return _frameTimer; }

protected:
    std::int32_t frameRate = 0;
    std::int32_t curFrame = 0;
    double _frameTimer = 0;

private:
    void reportFinish();
};
