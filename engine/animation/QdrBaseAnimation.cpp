/*
 * Holds the state common to a controller's animations and passes the index of the current one up
 * to the controller, which shows the frame.
 */
#include "engine/animation/QdrBaseAnimation.h"

#include "core/QdrClass.h"
#include "engine/animation/QdrAnimationController.h"

void QdrBaseAnimation::construct(QdrAnimationController* parent_, const std::string& name_) {
    parent = parent_;
    name = name_;
}

const QdrClass* QdrBaseAnimation::get_qdrClass() const {
    return QdrClass::of<QdrBaseAnimation>();
}

std::int32_t QdrBaseAnimation::set_curIndex(std::int32_t index) {
    curIndex = index;
    // An animation that is not current only records its index; without this test it would replace
    // the frame of the one that is.
    if (parent && parent->get_curAnim().get() == this) {
        parent->set_frameIndex(index);
    }
    return index;
}

void QdrBaseAnimation::destroy() {
    parent = nullptr;
    name.reset();
}

void QdrBaseAnimation::update(double /*elapsed*/) {}

qdr::Ref<QdrBaseAnimation> QdrBaseAnimation::clone(QdrAnimationController* /*parent_*/) {
    return nullptr;
}

const std::string& QdrBaseAnimation::nameOrEmpty() const {
    static const std::string empty;
    return name ? *name : empty;
}
