/*
 * Plays, steps and silences the engine's sounds. Music lives in one reused object, while other
 * sounds come from a recycling list, so both are handled side by side in pause, resume, focus,
 * update and destroy. The stored volume and the mute switch stay separate: volumeHandler receives
 * 0 while muted, and _volume keeps the level to return to. Key releases are read in update and
 * lead to toggleMuted or changeVolume, which also show the tray.
 */
#include "engine/system/frontEnds/SoundFrontEnd.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/input/QdrInputState.h"
#include "engine/input/keyboard/QdrKey.h"
#include "engine/input/keyboard/QdrKeyboard.h"
#include "engine/system/QdrAssets.h"
#include "engine/system/ui/QdrSoundTray.h"
#include "engine/util/QdrSave.h"
#include "platform/assets/Assets.h"
#include "platform/core/Trace.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

qdr::Ref<QdrSound> newSound() {
    return qdr::make<QdrSound>();
}

} // namespace

namespace qdr {

void SoundFrontEnd::forEachListed(const std::function<void(QdrSound&)>& fn) {
    // By index with the size read each turn: a sound's callback may add to the list.
    auto* members = list ? list->get_members() : nullptr;
    for (std::size_t i = 0; members && i < members->size(); ++i) {
        // The local Ref keeps the sound alive while the callback runs, even if the list's storage
        // moves.
        Ref<QdrSound> sound = (*members)[i];
        if (sound) {
            fn(*sound);
        }
    }
}

void SoundFrontEnd::construct() {
    _volume = 1.0;
    list = qdr::make<QdrTypedGroup<QdrSound>>();
    defaultSoundGroup = qdr::make<QdrSoundGroup>();
    defaultMusicGroup = qdr::make<QdrSoundGroup>();
    soundTrayEnabled = true;
    muteKeys = {QdrKey::ZERO, QdrKey::NUMPADZERO};
    volumeDownKeys = {QdrKey::MINUS, QdrKey::NUMPADMINUS};
    volumeUpKeys = {QdrKey::PLUS, QdrKey::NUMPADPLUS};
    muted = false;
    // Comes last because the saved values must override the defaults set above.
    loadSavedPrefs();
}

const QdrClass* SoundFrontEnd::get_qdrClass() const {
    return QdrClass::of<SoundFrontEnd>();
}

// Loads the new track into the existing music object if there is one. An active track is cleaned
// up first; an inactive one is simply loaded over.
void SoundFrontEnd::playMusic(const QdrSoundAsset& musicAsset, double volume_, bool looped,
                              const Ref<QdrSoundGroup>& group) {
    if (!music) {
        music = newSound();
    } else if (music->get_active()) {
        music->cleanup(music->autoDestroy, true);
    }
    music->loadEmbedded(musicAsset, looped);
    music->set_volume(volume_);
    // Marks the music as persistent, so destroy spares it unless forced.
    music->persist = true;
    music->set_group(group ? group.get() : defaultMusicGroup.get());
    music->play();
}

Ref<QdrSound> SoundFrontEnd::load(const QdrSoundAsset& asset, double volume_, bool looped,
                                  const Ref<QdrSoundGroup>& group, bool autoDestroy, bool autoPlay,
                                  const std::string& url, QdrSound::Callback onComplete) {
    // An asset takes precedence: the url is used only when the variant is empty. With neither, no
    // list slot is taken.
    bool hasAsset = !std::holds_alternative<std::monostate>(asset);
    if (!hasAsset && url.empty()) {
        return nullptr;
    }
    // Takes a sound from the list, with newSound as the factory for a fresh one. The settings
    // below are applied on each call because the object may have been used before.
    Ref<QdrSound> sound = list->recycle(QdrClass::of<QdrSound>(), newSound);
    if (!sound) {
        return nullptr;
    }
    if (hasAsset) {
        sound->loadEmbedded(asset, looped, autoDestroy, std::move(onComplete));
    } else {
        sound->loadStream(url, looped, autoDestroy, std::move(onComplete));
    }
    sound->set_volume(volume_);
    if (autoPlay) {
        sound->play();
    }
    sound->set_group(group ? group.get() : defaultSoundGroup.get());
    return sound;
}

Ref<platform::Sound> SoundFrontEnd::cache(const std::string& id) {
    if (QdrAssets::knownSound(id)) {
        return platform::Assets::getSound(id, true);
    }
    return nullptr;
}

void SoundFrontEnd::cacheAll() {
    // Goes over the ids listed as SOUND only; a MUSIC id is cached when it is first asked for.
    for (const std::string& id : platform::Assets::list(platform::AssetType::SOUND)) {
        cache(id);
    }
}

Ref<QdrSound> SoundFrontEnd::play(const QdrSoundAsset& asset, double volume_, bool looped,
                                  const Ref<QdrSoundGroup>& group, bool autoDestroy,
                                  QdrSound::Callback onComplete) {
    QdrSoundAsset source = asset;
    // A string id is turned into a sound through cache, while other kinds of asset pass unchanged.
    // An unknown id leaves the source empty, and the call still takes and returns a sound from the
    // list.
    if (const auto* id = std::get_if<std::string>(&asset)) {
        Ref<platform::Sound> cached = cache(*id);
        source = cached ? QdrSoundAsset(cached) : QdrSoundAsset();
    }
    Ref<QdrSound> sound = list->recycle(QdrClass::of<QdrSound>(), newSound);
    if (!sound) {
        return nullptr;
    }
    sound->loadEmbedded(source, looped, autoDestroy, std::move(onComplete));
    sound->set_volume(volume_);
    sound->set_group(group ? group.get() : defaultSoundGroup.get());
    sound->play();
    return sound;
}

Ref<QdrSound> SoundFrontEnd::stream(const std::string& url, double volume_, bool looped,
                                    const Ref<QdrSoundGroup>& group, bool autoDestroy,
                                    QdrSound::Callback onComplete) {
    // The empty asset sends load down its url branch, with autoPlay on. An empty url therefore
    // gives null.
    return load({}, volume_, looped, group, autoDestroy, true, url, std::move(onComplete));
}

void SoundFrontEnd::pause() {
    if (music && music->get_exists() && music->get_active()) {
        music->pause();
    }
    forEachListed([](QdrSound& s) {
        if (s.get_exists() && s.get_active()) {
            s.pause();
        }
    });
}

void SoundFrontEnd::resume() {
    // Unlike pause, this does not ask for active, so inactive sounds that still exist get the call
    // too.
    if (music && music->get_exists()) {
        music->resume();
    }
    forEachListed([](QdrSound& s) {
        if (s.get_exists()) {
            s.resume();
        }
    });
}

void SoundFrontEnd::destroy(bool forceDestroy) {
    if (music && (forceDestroy || !music->persist)) {
        // Moves the reference out of the field before destroying, so code that runs during destroy
        // does not find the dying sound in music.
        Ref<QdrSound> old = std::move(music);
        old->destroy();
    }
    forEachListed([&](QdrSound& s) {
        if (forceDestroy || !s.persist) {
            s.destroy();
        }
    });
}

void SoundFrontEnd::toggleMuted() {
    muted = !muted;
    if (volumeHandler) {
        // _volume is left alone: at 0.7, muting sends 0 and unmuting sends 0.7 again.
        volumeHandler(muted ? 0 : _volume);
    }
    showSoundTray();
}

void SoundFrontEnd::changeVolume(double amount) {
    // Unmutes before setting the volume, because set_volume would otherwise send 0 to the handler.
    // A step past the end is clamped there: 0.95 + 0.1 gives 1.
    muted = false;
    set_volume(_volume + amount);
    showSoundTray();
}

void SoundFrontEnd::showSoundTray() {
    if (QdrG::game && QdrG::game->soundTray && soundTrayEnabled) {
        QdrG::game->soundTray->show();
    }
}

void SoundFrontEnd::update(double elapsed) {
    if (music && music->get_active()) {
        music->update(elapsed);
    }
    if (list && list->get_active()) {
        list->update(elapsed);
    }
    // At most one action runs per step, and mute wins when several keys are released together.
    if (released(muteKeys)) {
        toggleMuted();
    } else if (released(volumeUpKeys)) {
        changeVolume(0.1);
    } else if (released(volumeDownKeys)) {
        changeVolume(-0.1);
    }
}

bool SoundFrontEnd::released(const std::vector<std::int32_t>& keys) const {
    return QdrG::keys && QdrG::keys->checkKeyArrayState(keys, QdrInputState::JUST_RELEASED);
}

void SoundFrontEnd::onFocusLost() {
    if (music) {
        music->onFocusLost();
    }
    forEachListed([](QdrSound& s) { s.onFocusLost(); });
}

void SoundFrontEnd::onFocus() {
    if (music) {
        music->onFocus();
    }
    forEachListed([](QdrSound& s) { s.onFocus(); });
}

void SoundFrontEnd::loadSavedPrefs() {
    nlohmann::json* data = QdrG::save ? QdrG::save->get_data() : nullptr;
    if (!data || !data->is_object()) {
        return;
    }
    // The slot is a file anyone can edit: take only a finite number and a Bool.
    auto volume = data->find("volume");
    if (volume != data->end()) {
        // A finite number outside the range is accepted and clamped by set_volume, so a saved 3
        // becomes 1. A missing entry keeps the current volume without a message.
        if (volume->is_number() && std::isfinite(volume->get<double>())) {
            set_volume(volume->get<double>());
        } else {
            platform::Trace::trace("Sound: the saved volume is not a number; using " +
                                   qdr::floatToText(_volume));
        }
    }
    auto mute = data->find("mute");
    if (mute != data->end()) {
        if (mute->is_boolean()) {
            muted = mute->get<bool>();
        } else {
            platform::Trace::trace("Sound: the saved mute setting is not true or false; ignoring it");
        }
    }
}

double SoundFrontEnd::set_volume(double v) {
    v = QdrSound::boundOrLow(v, 0, 1);
    if (volumeHandler) {
        // The handler runs before _volume is stored, so reading get_volume inside it gives the
        // previous level.
        volumeHandler(muted ? 0 : v);
    }
    _volume = v;
    return v;
}

} // namespace qdr
