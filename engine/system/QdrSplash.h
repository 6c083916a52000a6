#pragma once

#include "core/Ref.h"
#include "engine/QdrState.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/text/TextField.h"

#include <cstdint>
#include <functional>
#include <vector>

class QdrClass;
class QdrTimer;
class QdrTween;

/// The engine's splash: the logo drawn in five coloured parts one after another with the engine's name
/// underneath, the jingle, a three-second fade of logo and name, then the switch to `nextState`. Logo and
/// name sit on the platform stage above everything the cameras draw; the state itself holds no members.
class QdrSplash : public QdrState {
public:
    QdrSplash() = default;
    void construct();
    const QdrClass* get_qdrClass() const override;

    // The state the splash hands over to; set by the first game reset.
    static const QdrClass*& nextState();

    void destroy() override;
    void create() override;
    void onResize(std::int32_t width, std::int32_t height) override;

    virtual void timerCallback(QdrTimer& timer);
    virtual void drawGreen();
    virtual void drawYellow();
    virtual void drawRed();
    virtual void drawBlue();
    virtual void drawLightBlue();
    // The end of the fade: gives back the settings and asks for the switch to `nextState`.
    virtual void onComplete(QdrTween& tween);

    const qdr::Ref<platform::Sprite>& get_sprite() const noexcept { return _sprite; }
    const qdr::Ref<platform::TextField>& get_text() const noexcept { return _text; }
    std::int32_t get_curPart() const noexcept { return _curPart; }

private:
    // Takes logo and name off the stage and gives back what create changed.
    void restore();
    // Logo and name fade out together over three seconds; the logo's fade ends the splash.
    void fadeOut();
    // Asks for the switch to `nextState` and marks the game as started.
    void handOver();

    qdr::Ref<platform::Sprite> _sprite;
    qdr::Ref<platform::Graphics> _gfx;
    qdr::Ref<platform::TextField> _text;
    std::vector<double> _times;
    std::vector<std::uint32_t> _colors;
    std::vector<std::function<void()>> _functions;
    std::int32_t _curPart = 0;
    std::int32_t _cachedBgColor = 0;
    bool _cachedTimestep = true;
    bool _cachedAutoPause = true;
    // Set between create and the hand-over (or a destroy that comes first).
    bool _changedSettings = false;
};
