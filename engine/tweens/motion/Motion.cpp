/*
 * Carries an object along with the point its subclasses compute. The base update places the object
 * before a subclass has worked out its new x and y, so a subclass calls postUpdate again where the
 * fresh point must show.
 */
#include "engine/tweens/motion/Motion.h"

namespace qdr {

void Motion::destroy() {
    QdrTween::destroy();
    _object = nullptr;
}

void Motion::update(double elapsed) {
    QdrTween::update(elapsed);
    postUpdate();
}

void Motion::onEnd() {
    if (_object) {
        _object->set_immovable(_wasObjectImmovable);
    }
    QdrTween::onEnd();
}

Motion& Motion::setObject(const Ref<QdrObject>& object) {
    _object = object;
    if (_object) {
        // Read before the override below, so onEnd can restore it.
        _wasObjectImmovable = _object->get_immovable();
        _object->set_immovable(true);
    }
    return *this;
}

void Motion::postUpdate() {
    if (Ref<QdrObject> o = _object) {
        o->setPosition(x, y);
    }
}

} // namespace qdr
