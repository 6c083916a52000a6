#pragma once

#include "core/Ref.h"
#include "platform/display/DisplayObject.h"

namespace platform {

class Stage;

// Turns pointer positions and button changes on the stage into mouse events on the topmost visible
// display object whose drawn bounds hold the point (the stage when none does), with mouseOut on the
// previous target and mouseOver on the new one whenever the target changes.
class MouseInput {
public:
    explicit MouseInput(Stage& stage) : _stage(&stage) {}

    void move(double x, double y);
    void button(double x, double y, bool down);
    // The object a point of the stage hits: the topmost visible one with drawn content under it.
    static DisplayObject* hitTest(Stage& stage, double x, double y);

private:
    void track(double x, double y);
    void send(const char* type, DisplayObject& target, double x, double y);

    Stage* _stage;
    qdr::Ref<DisplayObject> _over;
    bool _down = false;
};

} // namespace platform
