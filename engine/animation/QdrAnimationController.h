#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/animation/QdrAnimation.h"
#include "engine/animation/QdrPrerotatedAnimation.h"
#include "engine/util/IQdrDestroyable.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QdrFrame;
class QdrSprite;

/// The frame-animation registry of one sprite: named animations built from the sprite's frames (by index,
/// by name, by numbered name or by name prefix), the current one, an optional pre-rotated animation that
/// follows the sprite's angle, and two callbacks (every frame shown; an animation finished).
///
/// Unknown names, indices beyond the sprite's frames and calls while the sprite has no frames are skipped
/// silently. Animations are held by Ref, so one replaced by `add` while current stays alive as long as
/// it is current. `_sprite` is an observer: the sprite owns the controller and destroys it.
class QdrAnimationController : public QdrRefCounted, public IQdrDestroyable {
public:
    using FrameList = QdrAnimation::FrameList;
    using FrameCallback = std::function<void(const std::optional<std::string>& name, std::int32_t frameNumber,
                                             std::int32_t frameIndex)>;
    using FinishCallback = std::function<void(const std::string& name)>;

    QdrAnimationController() = default;
    ~QdrAnimationController() override;
    void construct(QdrSprite* sprite);

    const QdrClass* get_qdrClass() const override;

    // Index, in the sprite's frames, of the frame last shown; -1 at creation. Write it through
    // set_frameIndex to show the frame.
    std::int32_t frameIndex = -1;
    FrameCallback callback;
    FinishCallback finishCallback;

    void update(double elapsed);
    QdrAnimationController& copyFrom(QdrAnimationController& other);
    void createPrerotated(QdrAnimationController* parent = nullptr);
    void destroyAnimations();
    void destroy() override;
    // Drops the back-link when it names `sprite` (a sprite going away while something else holds this).
    void forgetSprite(const QdrSprite* sprite);
    void clearPrerotated();
    void clearAnimations();

    // Building. The list given to add is kept as it is unless an index has to be dropped.
    void add(const std::string& name, const FrameList& frames, std::int32_t frameRate = 30,
             bool looped = true, bool flipX = false, bool flipY = false);
    void add(const std::string& name, const std::vector<std::int32_t>& frames, std::int32_t frameRate = 30,
             bool looped = true, bool flipX = false, bool flipY = false);
    void add(const std::string& name, std::initializer_list<std::int32_t> frames, std::int32_t frameRate = 30,
             bool looped = true, bool flipX = false, bool flipY = false);
    void remove(const std::string& name);
    void append(const std::string& name, const std::vector<std::int32_t>& frames);
    void addByNames(const std::string& name, const std::vector<std::string>& frameNames,
                    std::int32_t frameRate = 30, bool looped = true, bool flipX = false, bool flipY = false);
    void appendByNames(const std::string& name, const std::vector<std::string>& frameNames);
    void addByStringIndices(const std::string& name, const std::string& prefix,
                            const std::vector<std::string>& indices, const std::string& postfix,
                            std::int32_t frameRate = 30, bool looped = true, bool flipX = false,
                            bool flipY = false);
    void appendByStringIndices(const std::string& name, const std::string& prefix,
                               const std::vector<std::string>& indices, const std::string& postfix);
    void addByIndices(const std::string& name, const std::string& prefix,
                      const std::vector<std::int32_t>& indices, const std::string& postfix,
                      std::int32_t frameRate = 30, bool looped = true, bool flipX = false,
                      bool flipY = false);
    void appendByIndices(const std::string& name, const std::string& prefix,
                         const std::vector<std::int32_t>& indices, const std::string& postfix);
    std::int32_t findSpriteFrame(const std::string& prefix, std::int32_t index, const std::string& postfix);
    void addByPrefix(const std::string& name, const std::string& prefix, std::int32_t frameRate = 30,
                     bool looped = true, bool flipX = false, bool flipY = false);
    void appendByPrefix(const std::string& name, const std::string& prefix);

    // Playing.
    void play(const std::optional<std::string>& animName, bool force = false, bool reversed = false,
              std::int32_t frame = 0);
    void reset();
    void finish();
    void stop();
    void pause();
    void resume();
    void reverse();
    qdr::Ref<QdrAnimation> getByName(const std::string& name) const;
    void randomFrame();
    void fireCallback();
    void fireFinishCallback(const std::string& name);

    // List filling.
    void byNamesHelper(std::vector<std::int32_t>& list, const std::vector<std::string>& frameNames);
    void byStringIndicesHelper(std::vector<std::int32_t>& list, const std::string& prefix,
                               const std::vector<std::string>& indices, const std::string& postfix);
    void byIndicesHelper(std::vector<std::int32_t>& list, const std::string& prefix,
                         const std::vector<std::int32_t>& indices, const std::string& postfix);
    void byPrefixHelper(std::vector<std::int32_t>& list, std::vector<qdr::Ref<QdrFrame>>& found,
                        const std::string& prefix);
    void findByPrefix(std::vector<qdr::Ref<QdrFrame>>& list, const std::string& prefix);

    // Properties.
    std::int32_t get_frameIndex() const { return frameIndex; }
    std::int32_t set_frameIndex(std::int32_t index);
    std::optional<std::string> get_frameName() const;
    std::string set_frameName(const std::string& value);
    std::optional<std::string> get_name() const;
    std::optional<std::string> set_name(const std::optional<std::string>& value);
    const qdr::Ref<QdrAnimation>& get_curAnim() const { return _curAnim; }
    qdr::Ref<QdrAnimation> set_curAnim(const qdr::Ref<QdrAnimation>& anim);
    bool get_paused() const;
    bool set_paused(bool value);
    bool get_finished() const;
    bool set_finished(bool value);
    std::int32_t get_frames() const;
    std::int32_t getFrameIndex(const QdrFrame* frame) const;

    const qdr::Ref<QdrPrerotatedAnimation>& get_prerotated() const { return _prerotated; }
    // Names of the held animations, in the order they were first added.
    std::vector<std::string> get_animationNames() const;

private:
    void store(const std::string& name, const FrameList& frames, std::int32_t frameRate, bool looped,
               bool flipX, bool flipY);
    qdr::Ref<QdrAnimation>* slot(const std::string& name);
    // Tells the sprite whether there is anything to play (after every change of the current or the
    // pre-rotated animation), so that its update and draw skip this controller when there is not.
    void noteIdle();

    QdrSprite* _sprite = nullptr;
    qdr::Ref<QdrAnimation> _curAnim;
    // Insertion-ordered so copies re-add in a reproducible order.
    std::vector<std::pair<std::string, qdr::Ref<QdrAnimation>>> _animations;
    qdr::Ref<QdrPrerotatedAnimation> _prerotated;
};
