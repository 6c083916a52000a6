/*
 * Multiplies one volume into the output of its member sounds and keeps each member's back pointer
 * in line with the list, with add and remove calling the sound's set_group to do so.
 */
#include "engine/system/QdrSoundGroup.h"

#include "core/QdrClass.h"
#include "engine/system/QdrSound.h"

#include <algorithm>

QdrSoundGroup::~QdrSoundGroup() {
    for (const qdr::Ref<QdrSound>& sound : sounds) {
        // Members may outlive the group, so their unowned pointer to it is cleared.
        if (sound && sound->get_group() == this) {
            sound->detachGroup();
        }
    }
}

void QdrSoundGroup::construct(double volume_) {
    sounds.clear();
    set_volume(volume_);
}

const QdrClass* QdrSoundGroup::get_qdrClass() const {
    return QdrClass::of<QdrSoundGroup>();
}

bool QdrSoundGroup::add(const qdr::Ref<QdrSound>& sound) {
    if (!sound || std::find(sounds.begin(), sounds.end(), sound) != sounds.end()) {
        return false;
    }
    sounds.push_back(sound);
    // set_group can call add again, so the sound must be in the list already for that inner call
    // to return false and end the recursion.
    sound->set_group(this);
    return true;
}

bool QdrSoundGroup::remove(const qdr::Ref<QdrSound>& sound) {
    auto it = std::find(sounds.begin(), sounds.end(), sound);
    if (!sound || it == sounds.end()) {
        return false;
    }
    // Keeps the sound alive while its group is cleared.
    qdr::Ref<QdrSound> keep = sound;
    sounds.erase(it);
    keep->set_group(nullptr);
    return true;
}

double QdrSoundGroup::set_volume(double v) {
    volume = v;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        qdr::Ref<QdrSound> sound = sounds[i];
        if (sound) {
            sound->updateTransform();
        }
    }
    return v;
}
