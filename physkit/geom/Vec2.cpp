/*
 * Implements a vector that either holds its own two numbers or, once bound, forwards reads and
 * writes to an owner's property. Plain vectors are recycled through one shared free list, whose
 * references keep the idle ones alive.
 */
#include "physkit/geom/Vec2.h"

#include "core/QdrAssert.h"
#include "physkit/geom/IVec2Source.h"

#include <cmath>
#include <vector>

namespace physkit {

namespace {

// Main thread only, like everything in the kit.
std::vector<qdr::Ref<Vec2>>& pool() {
    static std::vector<qdr::Ref<Vec2>> vectors;
    return vectors;
}

} // namespace

Vec2::~Vec2() = default;

qdr::Ref<Vec2> Vec2::get(double x, double y, bool weak) {
    qdr::Ref<Vec2> v;
    std::vector<qdr::Ref<Vec2>>& free = pool();
    if (free.empty()) {
        v = qdr::make<Vec2>();
    } else {
        v = std::move(free.back());
        free.pop_back();
        QDR_ASSERT(v->_inPool, "Vec2: a vector on the free list is flagged as out of it");
    }
    // A recycled vector still carries its last user's values, so every plain field is set again.
    v->_inPool = false;
    v->_weak = weak;
    v->_x = x;
    v->_y = y;
    return v;
}

std::int32_t Vec2::poolLength() {
    return static_cast<std::int32_t>(pool().size());
}

double Vec2::get_x() const {
    if (_source) {
        double x = 0;
        double y = 0;
        _source->readVec2(_slot, x, y);
        return x;
    }
    return _x;
}

double Vec2::get_y() const {
    if (_source) {
        double x = 0;
        double y = 0;
        _source->readVec2(_slot, x, y);
        return y;
    }
    return _y;
}

double Vec2::set_x(double value) {
    if (_source) {
        // The source takes both coordinates at once, so the other one is read back first and
        // written unchanged.
        _source->writeVec2(_slot, value, get_y());
    } else {
        _x = value;
    }
    return value;
}

double Vec2::set_y(double value) {
    if (_source) {
        _source->writeVec2(_slot, get_x(), value);
    } else {
        _y = value;
    }
    return value;
}

Vec2& Vec2::setxy(double x, double y) {
    if (_source) {
        _source->writeVec2(_slot, x, y);
    } else {
        _x = x;
        _y = y;
    }
    return *this;
}

double Vec2::get_length() const {
    return std::hypot(get_x(), get_y());
}

void Vec2::dispose() {
    // Pushing a vector twice would later hand the same object to two callers, and a recycled view
    // would still write to its owner.
    if (_source || _inPool) {
        return;
    }
    _inPool = true;
    _weak = false;
    pool().push_back(qdr::self(this));
}

void Vec2::consume(const qdr::Ref<Vec2>& v, double& x, double& y, double fallbackX, double fallbackY) {
    if (!v) {
        x = fallbackX;
        y = fallbackY;
        return;
    }
    // The values are copied out before dispose, after which the vector may be handed out again.
    x = v->get_x();
    y = v->get_y();
    if (v->_weak) {
        v->dispose();
    }
}

void Vec2::bind(IVec2Source* source, int slot) {
    if (_source && !source) {
        // Copies the last value while the old source can still be read, so it must be alive during
        // this call.
        _source->readVec2(_slot, _x, _y);
    }
    _source = source;
    _slot = slot;
}

} // namespace physkit
