#pragma once

#include "core/Ref.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Sprite.h"

#include <cstdint>
#include <vector>

/// The volume tray: drops in at the top of the window when the volume or mute changes, shows "VOLUME"
/// over ten bars lit up to the volume's tenths, waits a second, slides up out of view and then saves the
/// volume and mute setting. Drawn at twice its own size.
class QdrSoundTray : public platform::Sprite {
public:
    QdrSoundTray() = default;
    void construct();

    // The game object updates the tray only while this is set.
    bool active = false;

    // Milliseconds since the last frame.
    virtual void update(double ms);
    // Beeps unless silent, puts the tray at the top for a fresh second and lights the bars.
    virtual void show(bool silent = false);
    virtual void screenCenter();

    const std::vector<qdr::Ref<platform::Bitmap>>& get_bars() const noexcept { return _bars; }
    double get_timer() const noexcept { return _timer; }

protected:
    double _timer = 0;
    std::vector<qdr::Ref<platform::Bitmap>> _bars;
    std::int32_t _width = 80;
    double _defaultScale = 2.0;
};
