#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// A game controller plugged in through SDL's virtual joysticks; `pump` runs the platform's event pump so
// the engine sees it come and go.
class VirtualPad {
public:
    explicit VirtualPad(std::function<void()> pump) : _pump(std::move(pump)) {}
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    void plug() {
        _index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(_index, 0) << SDL_GetError();
        _pump();
        _joy = SDL_JoystickOpen(_index);
        ASSERT_NE(_joy, nullptr);
    }
    void unplug() {
        if (_joy) {
            SDL_JoystickClose(_joy);
            _joy = nullptr;
        }
        if (_index >= 0) {
            SDL_JoystickDetachVirtual(_index);
            _index = -1;
            _pump();
        }
    }
    // v in [-1, 1].
    void axis(SDL_GameControllerAxis a, double v) {
        const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForAxis(controller(), a);
        const int raw = bind.bindType == SDL_CONTROLLER_BINDTYPE_AXIS ? bind.value.axis : a;
        SDL_JoystickSetVirtualAxis(_joy, raw, static_cast<Sint16>(std::lround(v * 32767)));
        SDL_JoystickUpdate();
    }
    void button(SDL_GameControllerButton b, bool down) {
        const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForButton(controller(), b);
        const int raw = bind.bindType == SDL_CONTROLLER_BINDTYPE_BUTTON ? bind.value.button : b;
        SDL_JoystickSetVirtualButton(_joy, raw, down ? 1 : 0);
        SDL_JoystickUpdate();
    }

private:
    // The pad as the platform opened it. Its mapping says which raw button or axis each control is: SDL's
    // default one for a virtual pad differs between systems (the browser's "standard" layout on the web).
    SDL_GameController* controller() const {
        return _joy ? SDL_GameControllerFromInstanceID(SDL_JoystickInstanceID(_joy)) : nullptr;
    }

    std::function<void()> _pump;
    int _index = -1;
    SDL_Joystick* _joy = nullptr;
};
