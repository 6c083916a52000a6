#pragma once

#include "engine/util/IQdrDestroyable.h"

#include <cstdint>
#include <string>

/// What the engine asks of anything a group may hold and run. The sprite interface extends it; the engine's
/// basic object has the same members without declaring it.
class IQdrBasic : public IQdrDestroyable {
public:
    virtual std::int32_t get_ID() const = 0;
    virtual std::int32_t set_ID(std::int32_t value) = 0;
    virtual bool get_active() const = 0;
    virtual bool set_active(bool value) = 0;
    virtual bool get_visible() const = 0;
    virtual bool set_visible(bool value) = 0;
    virtual bool get_alive() const = 0;
    virtual bool set_alive(bool value) = 0;
    virtual bool get_exists() const = 0;
    virtual bool set_exists(bool value) = 0;

    virtual void draw() = 0;
    virtual void update(double elapsed) = 0;
    virtual void kill() = 0;
    virtual void revive() = 0;
    virtual std::string toString() = 0;
};
