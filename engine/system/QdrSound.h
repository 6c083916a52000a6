#pragma once

#include "core/Ref.h"
#include "engine/QdrBasic.h"
#include "engine/QdrObject.h"
#include "engine/tweens/QdrTween.h"
#include "platform/events/EventDispatcher.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundChannel.h"
#include "platform/media/SoundTransform.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>

class QdrClass;
class QdrSoundGroup;

// What a sound can be loaded from: sound data itself, a class whose instances are sound data (the
// embedded sound classes), or an asset id. monostate is no asset.
using QdrSoundAsset = std::variant<std::monostate, qdr::Ref<platform::Sound>, const QdrClass*, std::string>;

/// A playable sound: one piece of sound data with at most one playback at a time, its own volume, pitch
/// and pan, looping from a restart position, an optional end time, volume fades, falloff by distance to a
/// target, and a completion callback. `time` is the playback position in milliseconds, sampled from the
/// channel once per update. A looped sound's channel carries the loop itself, going on at `loopTime` in the
/// sample after the end; `looped` and `loopTime` reach it at the next update (changed later than that
/// before an end, the end stops or restarts the sound as they now say).
class QdrSound : public QdrBasic {
public:
    using Callback = std::function<void()>;

    QdrSound() = default;
    ~QdrSound() override;
    void construct();

    const QdrClass* get_qdrClass() const override;

    double x = 0;
    double y = 0;
    bool persist = false;
    std::optional<std::string> name;
    std::optional<std::string> artist;
    double amplitude = 0;
    double amplitudeLeft = 0;
    double amplitudeRight = 0;
    bool autoDestroy = false;
    Callback onComplete;
    bool looped = false;
    double loopTime = 0;
    std::optional<double> endTime = 0.0;
    // The running fade; it holds the sound only by address, the sound's end cancels it.
    qdr::Ref<QdrTween> fadeTween;

    void destroy() override;
    void kill() override;
    void update(double elapsed) override;

    virtual void reset();
    virtual QdrSound& loadEmbedded(const QdrSoundAsset& asset, bool looped_ = false,
                                   bool autoDestroy_ = false, Callback onComplete_ = nullptr);
    virtual QdrSound& loadStream(const std::string& url, bool looped_ = false, bool autoDestroy_ = false,
                                 Callback onComplete_ = nullptr);
    virtual QdrSound& init(bool looped_ = false, bool autoDestroy_ = false, Callback onComplete_ = nullptr);
    virtual QdrSound& proximity(double x_, double y_, const qdr::Ref<QdrObject>& target, double radius,
                                bool pan = true);
    virtual QdrSound& play(bool forceRestart = false, double startTime = 0,
                           std::optional<double> endTime_ = std::nullopt);
    virtual QdrSound& resume();
    virtual QdrSound& pause();
    virtual QdrSound& stop();
    // Fades (seconds of engine time) run on the global tween manager; a new fade cancels the last one.
    virtual QdrSound& fadeOut(double duration = 1, double to = 0,
                              qdr::TweenOptions::Callback onComplete_ = nullptr);
    virtual QdrSound& fadeIn(double duration = 1, double from = 0, double to = 1,
                             qdr::TweenOptions::Callback onComplete_ = nullptr);
    virtual void volumeTween(double v);
    virtual double getActualVolume() const;
    virtual void setPosition(double x_ = 0, double y_ = 0);
    // Output volume = mute x master x group x own volume x proximity, handed to the channel.
    virtual void updateTransform();
    virtual void onFocus();
    virtual void onFocusLost();

    QdrSoundGroup* get_group() const noexcept { return _group; }
    virtual QdrSoundGroup* set_group(QdrSoundGroup* group);
    virtual bool get_playing() const { return static_cast<bool>(_channel); }
    virtual double get_volume() const { return _volume; }
    // Stores the value clamped to [0, 1] and returns it unclamped.
    virtual double set_volume(double v);
    virtual double get_pitch() const { return _pitch; }
    virtual double set_pitch(double v);
    virtual double get_pan() const;
    virtual double set_pan(double v);
    virtual double get_time() const { return _time; }
    virtual double set_time(double t);
    virtual double get_length() const { return _length; }
    bool get_paused() const noexcept { return _paused; }
    const qdr::Ref<platform::Sound>& get_sound() const noexcept { return _sound; }
    const qdr::Ref<platform::SoundChannel>& get_channel() const noexcept { return _channel; }
    // The transform handed to the channel (null while the sound is destroyed).
    const std::optional<platform::SoundTransform>& get_transform() const noexcept { return _transform; }
    double get_volumeAdjust() const noexcept { return _volumeAdjust; }

    std::string toString() override;

    // Clamps to [low, high] with NaN going to low, so a broken value never reaches the mixer as NaN.
    static double boundOrLow(double v, double low, double high) {
        if (!(v >= low)) {
            return low;
        }
        return v > high ? high : v;
    }

    // Only the group calls this, when it goes away before its members.
    void detachGroup() noexcept { _group = nullptr; }

    virtual void startSound(double startTime);
    virtual void stopped(platform::Event* event = nullptr);
    virtual void cleanup(bool destroySound, bool resetPosition = true);
    virtual void gotID3(platform::Event& event);

private:
    void onSoundComplete(platform::Event& event) { stopped(&event); }
    void onSoundLoop(platform::Event& event);
    // Where the channel should loop to as `looped` and `loopTime` stand: none when it plays to its end
    // (not looped, or a loop time not inside the sound, which the end restarts as it always did).
    std::optional<double> wantedLoop() const;
    void tellChannelLoop();
    void dropChannel();
    void cancelFade();
    void startFade(double from, double to, double duration, qdr::TweenOptions::Callback onComplete_);

    // Not owned: the group holds its members.
    QdrSoundGroup* _group = nullptr;
    qdr::Ref<platform::Sound> _sound;
    qdr::Ref<platform::SoundChannel> _channel;
    // The loop start the channel was told, none when it plays to its end.
    std::optional<double> _channelLoop;
    std::optional<platform::SoundTransform> _transform;
    bool _paused = false;
    double _volume = 1.0;
    double _time = 0;
    double _length = 0;
    double _pitch = 1.0;
    double _volumeAdjust = 1.0;
    qdr::Ref<QdrObject> _target;
    double _radius = 0;
    bool _proximityPan = false;
    bool _alreadyPaused = false;
};
