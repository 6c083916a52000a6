#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"

#include <vector>

class QdrSound;

/// Sounds that share one extra volume factor. The group holds its members; each member points back at
/// its group without owning it, and a group that goes away lets its members go first.
class QdrSoundGroup : public QdrRefCounted {
public:
    QdrSoundGroup() = default;
    ~QdrSoundGroup() override;
    void construct(double volume_ = 1.0);

    const QdrClass* get_qdrClass() const override;

    // False when the sound is a member already.
    bool add(const qdr::Ref<QdrSound>& sound);
    // False when the sound is not a member.
    bool remove(const qdr::Ref<QdrSound>& sound);
    double get_volume() const noexcept { return volume; }
    // Stored unclamped; every member's output volume follows at once.
    double set_volume(double v);

    std::vector<qdr::Ref<QdrSound>> sounds;

private:
    double volume = 1.0;
};
