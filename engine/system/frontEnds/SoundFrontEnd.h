#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/system/QdrSound.h"
#include "engine/system/QdrSoundGroup.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class Sound;
}

namespace qdr {

/// The engine's sound manager (QdrG.sound): the current music, a recycled list of sounds, the default
/// groups, the master volume and mute switch with their keys, and the step, focus and state-switch calls
/// passed on to every sound. The saved volume and mute are read once, when the front end is built.
class SoundFrontEnd : public QdrRefCounted {
public:
    using VolumeHandler = std::function<void(double)>;

    SoundFrontEnd() = default;
    void construct();

    const QdrClass* get_qdrClass() const override;

    Ref<QdrSound> music;
    bool muted = false;
    VolumeHandler volumeHandler;
    std::vector<std::int32_t> volumeUpKeys;
    std::vector<std::int32_t> volumeDownKeys;
    std::vector<std::int32_t> muteKeys;
    bool soundTrayEnabled = true;
    Ref<QdrSoundGroup> defaultMusicGroup;
    Ref<QdrSoundGroup> defaultSoundGroup;
    Ref<QdrTypedGroup<QdrSound>> list;

    virtual void playMusic(const QdrSoundAsset& musicAsset, double volume_ = 1.0, bool looped = true,
                           const Ref<QdrSoundGroup>& group = nullptr);
    // Null without an asset and a url.
    virtual Ref<QdrSound> load(const QdrSoundAsset& asset = {}, double volume_ = 1.0, bool looped = false,
                               const Ref<QdrSoundGroup>& group = nullptr, bool autoDestroy = false,
                               bool autoPlay = false, const std::string& url = {},
                               QdrSound::Callback onComplete = nullptr);
    // The asset layer's sound for a SOUND or MUSIC id, cached there; null, with one warning, for an unknown
    // id.
    virtual Ref<platform::Sound> cache(const std::string& id);
    virtual void cacheAll();
    virtual Ref<QdrSound> play(const QdrSoundAsset& asset, double volume_ = 1.0, bool looped = false,
                               const Ref<QdrSoundGroup>& group = nullptr, bool autoDestroy = true,
                               QdrSound::Callback onComplete = nullptr);
    virtual Ref<QdrSound> stream(const std::string& url, double volume_ = 1.0, bool looped = false,
                                 const Ref<QdrSoundGroup>& group = nullptr, bool autoDestroy = true,
                                 QdrSound::Callback onComplete = nullptr);
    virtual void pause();
    virtual void resume();
    // Destroys the music and the listed sounds that are not persistent (all of them when forced).
    virtual void destroy(bool forceDestroy = false);
    virtual void toggleMuted();
    virtual void changeVolume(double amount);
    virtual void showSoundTray();
    virtual void update(double elapsed);
    virtual void onFocusLost();
    virtual void onFocus();
    virtual void loadSavedPrefs();

    double get_volume() const noexcept { return _volume; }
    // Clamped to [0, 1] (NaN as 0).
    virtual double set_volume(double v);

private:
    void forEachListed(const std::function<void(QdrSound&)>& fn);
    // The key step: whether any of the codes went up in this step.
    bool released(const std::vector<std::int32_t>& keys) const;

    double _volume = 1.0;
};

} // namespace qdr
