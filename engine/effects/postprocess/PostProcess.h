#pragma once

#include "core/Ref.h"
#include "platform/display/Sprite.h"

// Minimal post-process pass: the view the game object keeps in its chain and calls each step, draw and
// resize. Rendering through a shader comes with the effects.
class PostProcess : public platform::Sprite {
public:
    PostProcess() = default;
    void construct() {}

    virtual void update(double /*elapsed*/) {}
    virtual void capture() {}
    virtual void rebuild() {}
    const Ref<PostProcess>& get_to() const { return _to; }
    virtual void set_to(const Ref<PostProcess>& next) { _to = next; }

private:
    Ref<PostProcess> _to;
};
