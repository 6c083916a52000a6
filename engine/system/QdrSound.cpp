/*
 * Plays one piece of sound data through at most one channel at a time and keeps volume, pan, loop
 * and position in step with it. A load call clears the object and ends in init, which sets exists;
 * play does nothing while exists is false. startSound opens the channel and dropChannel closes it,
 * so a non-null _channel means playing. While a channel runs, update samples its position, works
 * out distance falloff and checks endTime. An end goes through stopped, which calls onComplete and
 * then restarts or cleans up.
 */
#include "engine/system/QdrSound.h"

#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/QdrObject.h"
#include "engine/math/QdrPoint.h"
#include "engine/system/QdrAssets.h"
#include "engine/system/QdrSoundGroup.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/misc/NumTween.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrStringUtil.h"
#include "platform/assets/Assets.h"
#include "platform/events/Event.h"
#include "platform/net/URLRequest.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr const char* ID3 = "id3";

} // namespace

QdrSound::~QdrSound() {
    cancelFade();
    dropChannel();
    if (_sound) {
        _sound->removeEventListener(ID3, this, &QdrSound::gotID3);
    }
}

void QdrSound::construct() {
    QdrBasic::construct();
    reset();
}

const QdrClass* QdrSound::get_qdrClass() const {
    return QdrClass::of<QdrSound>();
}

// Starts with destroy so that the old channel, fade and listeners are gone before the defaults
// return. Pitch, group and persist are left as they were, and init has to set exists again before
// play works.
void QdrSound::reset() {
    destroy();
    x = 0;
    y = 0;
    _time = 0;
    _paused = false;
    _volume = 1.0;
    _volumeAdjust = 1.0;
    looped = false;
    loopTime = 0;
    endTime = 0.0;
    _target = nullptr;
    _radius = 0;
    set_visible(false);
    _proximityPan = false;
    amplitude = 0;
    amplitudeLeft = 0;
    amplitudeRight = 0;
    autoDestroy = false;
    if (!_transform) {
        _transform.emplace();
    }
    _transform->pan = 0;
}

// The member is emptied before the channel is stopped, so code that runs during the stop already
// sees no playback. The listeners come off first, otherwise a completion event raised by the stop
// would land in stopped and could restart a looped sound.
void QdrSound::dropChannel() {
    if (_channel) {
        qdr::Ref<platform::SoundChannel> channel = std::move(_channel);
        channel->removeEventListener(platform::Event::SOUND_COMPLETE, this, &QdrSound::onSoundComplete);
        channel->removeEventListener(platform::Event::SOUND_LOOP, this, &QdrSound::onSoundLoop);
        channel->stop();
    }
}

void QdrSound::cancelFade() {
    if (qdr::Ref<QdrTween> fade = std::move(fadeTween)) {
        fade->cancel();
    }
}

void QdrSound::destroy() {
    // A fade left running would keep writing the volume of a sound that is gone.
    cancelFade();
    _transform.reset();
    exists = false;
    active = false;
    _target = nullptr;
    name.reset();
    artist.reset();
    dropChannel();
    if (_sound) {
        _sound->removeEventListener(ID3, this, &QdrSound::gotID3);
        _sound = nullptr;
    }
    onComplete = nullptr;
    QdrBasic::destroy();
}

void QdrSound::kill() {
    QdrBasic::kill();
    cleanup(false, true);
}

void QdrSound::update(double /*elapsed*/) {
    if (!_channel) {
        return;
    }
    tellChannelLoop();
    _time = _channel->get_position();
    if (_target) {
        qdr::Ref<QdrPoint> here = QdrPoint::weak(x, y);
        qdr::Ref<QdrPoint> there = _target->getPosition();
        double d = there->distanceTo(*here);
        there->put();
        if (_radius > 0) {
            // Falls off in a straight line: with radius 400, a target 100 away gives 1 - 0.25 =
            // 0.75, and 400 or more gives 0.
            _volumeAdjust = 1 - boundOrLow(d / _radius, 0, 1);
        } else {
            // No radius: audible only exactly at the target.
            _volumeAdjust = d == 0 ? 1 : 0;
        }
        if (_proximityPan && _transform) {
            // Pan follows the horizontal offset only: x 300, target x 100 and radius 400 give 0.5,
            // and offsets beyond the radius stop at -1 or 1.
            _transform->pan = _radius > 0 ? boundOrLow((x - _target->get_x()) / _radius, -1, 1) : 0;
        }
    } else {
        _volumeAdjust = 1;
    }
    updateTransform();
    // The channel may be gone if a transform change ended it; the position stays what was sampled.
    if (!_channel) {
        return;
    }
    double out = _transform ? _transform->volume : 0;
    if (out > 0) {
        // Scales the peaks up by the output volume: 0.2 and 0.3 at volume 0.5 give 0.4 and 0.6,
        // mean 0.5. The other branch avoids a division by zero.
        amplitudeLeft = _channel->get_leftPeak() / out;
        amplitudeRight = _channel->get_rightPeak() / out;
        amplitude = (amplitudeLeft + amplitudeRight) * 0.5;
    } else {
        amplitudeLeft = 0;
        amplitudeRight = 0;
        amplitude = 0;
    }
    // Checked once per update, so playback can run a little past endTime; an empty endTime leaves
    // the end to the channel.
    if (endTime && _time >= *endTime) {
        stopped();
    }
}

QdrSound& QdrSound::loadEmbedded(const QdrSoundAsset& asset, bool looped_, bool autoDestroy_,
                                 Callback onComplete_) {
    if (std::holds_alternative<std::monostate>(asset)) {
        return *this;
    }
    qdr::Ref<QdrSound> keep = qdr::self(this);
    // Must precede the assignments below, because the clearing also empties _sound.
    cleanup(true);
    if (const auto* sound = std::get_if<qdr::Ref<platform::Sound>>(&asset)) {
        _sound = *sound;
    } else if (const auto* cls = std::get_if<const QdrClass*>(&asset)) {
        _sound = *cls ? qdr::refCast<platform::Sound>((*cls)->createInstance()) : nullptr;
    } else if (const auto* id = std::get_if<std::string>(&asset)) {
        // An unknown id leaves _sound null: init still runs with length 0, and startSound then
        // returns without opening a channel.
        if (QdrAssets::knownSound(*id)) {
            _sound = platform::Assets::getSound(*id);
        }
    }
    return init(looped_, autoDestroy_, std::move(onComplete_));
}

QdrSound& QdrSound::loadStream(const std::string& url, bool looped_, bool autoDestroy_,
                               Callback onComplete_) {
    qdr::Ref<QdrSound> keep = qdr::self(this);
    cleanup(true);
    _sound = qdr::make<platform::Sound>();
    // Attached before load so that tags arriving during the load are not missed; gotID3 removes it
    // after the first event.
    _sound->addEventListener(ID3, this, &QdrSound::gotID3);
    _sound->load(qdr::make<platform::URLRequest>(url));
    return init(looped_, autoDestroy_, std::move(onComplete_));
}

// Has to follow the clearing in the load calls, which would wipe the flags and callback set here.
// endTime begins as the full length, but play replaces it with its own argument.
QdrSound& QdrSound::init(bool looped_, bool autoDestroy_, Callback onComplete_) {
    looped = looped_;
    autoDestroy = autoDestroy_;
    updateTransform();
    set_exists(true);
    onComplete = std::move(onComplete_);
    _length = _sound ? _sound->get_length() : 0;
    endTime = _length;
    return *this;
}

QdrSound& QdrSound::proximity(double x_, double y_, const qdr::Ref<QdrObject>& target, double radius,
                              bool pan) {
    x = x_;
    y = y_;
    _target = target;
    _radius = radius;
    _proximityPan = pan;
    return *this;
}

// A paused sound resumes from its saved position and ignores startTime, unless forceRestart clears
// the pause first. When it is already playing and no restart is forced, the call changes nothing,
// endTime included.
QdrSound& QdrSound::play(bool forceRestart, double startTime, std::optional<double> endTime_) {
    if (!exists) {
        return *this;
    }
    if (forceRestart) {
        cleanup(false, true);
    } else if (get_playing()) {
        return *this;
    }
    if (_paused) {
        resume();
    } else {
        startSound(startTime);
    }
    endTime = endTime_;
    return *this;
}

QdrSound& QdrSound::resume() {
    if (_paused) {
        startSound(_time);
    }
    return *this;
}

QdrSound& QdrSound::pause() {
    if (_channel) {
        // The position must be read before cleanup drops the channel; cleanup is told to keep it,
        // so resume can start there.
        _time = _channel->get_position();
        _paused = true;
        cleanup(false, false);
    }
    return *this;
}

QdrSound& QdrSound::stop() {
    cleanup(autoDestroy, true);
    return *this;
}

void QdrSound::startFade(double from, double to, double duration, qdr::TweenOptions::Callback onComplete_) {
    cancelFade();
    qdr::TweenOptions options;
    options.onComplete = std::move(onComplete_);
    // By address: the destructor and destroy cancel the fade, so it never outlives the sound.
    QdrSound* self = this;
    fadeTween = QdrTween::num(from, to, duration, options, [self](double v) { self->volumeTween(v); });
}

QdrSound& QdrSound::fadeOut(double duration, double to, qdr::TweenOptions::Callback onComplete_) {
    startFade(_volume, to, duration, std::move(onComplete_));
    return *this;
}

QdrSound& QdrSound::fadeIn(double duration, double from, double to, qdr::TweenOptions::Callback onComplete_) {
    if (!_channel) {
        play();
    }
    startFade(from, to, duration, std::move(onComplete_));
    return *this;
}

void QdrSound::volumeTween(double v) {
    set_volume(v);
}

double QdrSound::getActualVolume() const {
    return _volume * _volumeAdjust;
}

void QdrSound::setPosition(double x_, double y_) {
    x = x_;
    y = y_;
}

void QdrSound::updateTransform() {
    // A destroyed sound has no transform; groups and fades may still reach it.
    if (!_transform) {
        return;
    }
    double muted = 1;
    double master = 1;
    if (QdrG::sound) {
        muted = QdrG::sound->muted ? 0 : 1;
        master = QdrG::sound->get_volume();
    }
    double group = _group ? _group->get_volume() : 1;
    // For example, unmuted with master 0.5, group 0.8, own volume 0.5 and proximity 0.75 gives
    // 0.15; a missing sound front end or group counts as 1.
    _transform->volume = muted * master * group * _volume * _volumeAdjust;
    if (_channel) {
        _channel->set_soundTransform(_transform);
    }
}

// Callers must have dropped the previous channel, since overwriting it here would leave its
// listeners attached. If no channel opens, exists goes false and play does nothing until it is set
// again.
void QdrSound::startSound(double startTime) {
    if (!_sound) {
        return;
    }
    _time = startTime;
    _paused = false;
    _channelLoop = wantedLoop();
    _channel = _sound->play(startTime, _channelLoop ? platform::SoundChannel::LOOP_FOREVER : 0, _transform,
                            _channelLoop.value_or(0));
    if (_channel) {
        set_pitch(_pitch);
        _channel->addEventListener(platform::Event::SOUND_COMPLETE, this, &QdrSound::onSoundComplete);
        _channel->addEventListener(platform::Event::SOUND_LOOP, this, &QdrSound::onSoundLoop);
        active = true;
    } else {
        exists = false;
        active = false;
    }
}

void QdrSound::stopped(platform::Event* /*event*/) {
    // A callback may drop the last outside reference to this sound.
    qdr::Ref<QdrSound> keep = qdr::self(this);
    if (onComplete) {
        Callback callback = onComplete;
        callback();
    }
    // Read after the callback, so a change the callback makes to looped or loopTime counts at
    // once. cleanup must clear the channel first, or play would return early; endTime is passed on
    // so the next round ends at the same point.
    if (looped) {
        cleanup(false, true);
        play(false, loopTime, endTime);
    } else {
        cleanup(autoDestroy, true);
    }
}

// With length 4000, a loopTime of 1500 gives 1500, -200 gives 0, and 4000 or more gives none.
std::optional<double> QdrSound::wantedLoop() const {
    if (looped && loopTime < _length) {
        return std::max(loopTime, 0.0);
    }
    return std::nullopt;
}

void QdrSound::tellChannelLoop() {
    const std::optional<double> wanted = wantedLoop();
    if (wanted == _channelLoop) {
        return;
    }
    // The start first: a channel that begins to loop never goes round to an old one.
    _channel->set_loopStart(wanted.value_or(0));
    _channel->set_loops(wanted ? platform::SoundChannel::LOOP_FOREVER : 0);
    _channelLoop = wanted;
}

void QdrSound::onSoundLoop(platform::Event& event) {
    if (!_channelLoop || wantedLoop() != _channelLoop) {
        // Changed since the channel was told (or told while it went round): this end stops or restarts
        // the sound, as any end did.
        stopped(&event);
        return;
    }
    // A callback may drop the last outside reference to this sound.
    qdr::Ref<QdrSound> keep = qdr::self(this);
    if (_channel) {
        _time = _channel->get_position();
    }
    if (onComplete) {
        Callback callback = onComplete;
        callback();
    }
}

// destroySound takes precedence and clears the sound through reset. Otherwise the sound data
// stays, and resetPosition false keeps _time and _paused for a later resume.
void QdrSound::cleanup(bool destroySound, bool resetPosition) {
    if (destroySound) {
        reset();
        return;
    }
    dropChannel();
    active = false;
    if (resetPosition) {
        _paused = false;
        _time = 0;
    }
}

void QdrSound::gotID3(platform::Event& /*event*/) {
    if (!_sound) {
        return;
    }
    const qdr::Ref<platform::ID3Info>& id3 = _sound->get_id3();
    name = id3->songName;
    artist = id3->artist;
    _sound->removeEventListener(ID3, this, &QdrSound::gotID3);
}

void QdrSound::onFocusLost() {
    // Recorded before pause changes _paused, so that onFocus does not resume a sound that was
    // already paused.
    _alreadyPaused = _paused;
    pause();
}

void QdrSound::onFocus() {
    if (!_alreadyPaused) {
        resume();
    }
}

QdrSoundGroup* QdrSound::set_group(QdrSoundGroup* group) {
    if (group != _group) {
        qdr::Ref<QdrSound> self = qdr::self(this);
        // The old group's reference may be the last one to the group itself.
        qdr::Ref<QdrSoundGroup> oldGroup = qdr::self<QdrSoundGroup>(_group);
        // _group must change before remove and add, since both can call back into set_group and
        // the comparison above ends that recursion. In a move from one group to another, remove
        // briefly sets _group to null, and add then sets it to the new group again.
        _group = group;
        if (oldGroup) {
            oldGroup->remove(self);
        }
        if (group) {
            group->add(self);
        }
        updateTransform();
    }
    return group;
}

double QdrSound::set_volume(double v) {
    _volume = boundOrLow(v, 0, 1);
    updateTransform();
    return v;
}

double QdrSound::set_pitch(double v) {
    if (_channel) {
        _channel->set_pitch(v);
    }
    _pitch = v;
    return v;
}

double QdrSound::get_pan() const {
    return _transform ? _transform->pan : 0;
}

double QdrSound::set_pan(double v) {
    if (_transform) {
        _transform->pan = v;
    }
    return v;
}

// A playing sound is restarted at t on a new channel. Without a channel only _time changes, and a
// paused sound then resumes from it.
double QdrSound::set_time(double t) {
    if (_channel) {
        cleanup(false, true);
        startSound(t);
    }
    _time = t;
    return t;
}

std::string QdrSound::toString() {
    return QdrStringUtil::getDebugString({
        qdr::LabelValuePair::weak("playing", get_playing()),
        qdr::LabelValuePair::weak("time", _time),
        qdr::LabelValuePair::weak("length", _length),
        qdr::LabelValuePair::weak("volume", _volume),
    });
}
