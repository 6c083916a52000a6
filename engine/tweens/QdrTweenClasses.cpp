/*
 * Enters the tween classes in the class registry and gives QdrObject and QdrSprite named number
 * properties, so that code holding only a name such as "x" can read or write the value behind it.
 * The tween classes are defined first, then one helper fills the object table and another the
 * sprite table. Both helpers return without adding anything when their class is not registered, so
 * QdrObject and QdrSprite have to be defined before this code runs.
 */
#include "engine/tweens/QdrTweenClasses.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/QdrObject.h"
#include "engine/QdrSprite.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/QdrTweenManager.h"
#include "engine/tweens/misc/AngleTween.h"
#include "engine/tweens/misc/ColorTween.h"
#include "engine/tweens/misc/NumTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/tweens/motion/CircularMotion.h"
#include "engine/tweens/motion/CubicMotion.h"
#include "engine/tweens/motion/LinearMotion.h"
#include "engine/tweens/motion/LinearPath.h"
#include "engine/tweens/motion/QuadMotion.h"
#include "engine/tweens/motion/QuadPath.h"
#include "engine/util/PropertyAccess.h"

namespace {

void registerObjectProperties() {
    // "x" is the first property added below and stands for the whole table: once it is found,
    // nothing is added again. A new property therefore belongs in this function, after the check,
    // and "x" must not be registered on its own elsewhere.
    if (!QdrClass::of<QdrObject>() || QdrClass::of<QdrObject>()->findOwnProperty("x")) {
        return;
    }
    using P = qdr::PropertyAccess;
    // Position, size and angle go through the getters and setters, so a write by name has the same
    // effects as a direct call.
    P::addNumber<QdrObject>(
        "x", [](QdrObject& o) { return o.get_x(); }, [](QdrObject& o, double v) { o.set_x(v); });
    P::addNumber<QdrObject>(
        "y", [](QdrObject& o) { return o.get_y(); }, [](QdrObject& o, double v) { o.set_y(v); });
    P::addNumber<QdrObject>(
        "width", [](QdrObject& o) { return o.get_width(); }, [](QdrObject& o, double v) { o.set_width(v); });
    P::addNumber<QdrObject>(
        "height", [](QdrObject& o) { return o.get_height(); },
        [](QdrObject& o, double v) { o.set_height(v); });
    P::addNumber<QdrObject>(
        "angle", [](QdrObject& o) { return o.get_angle(); }, [](QdrObject& o, double v) { o.set_angle(v); });
    // From here on the values are plain public fields, read and written in place.
    P::addNumber<QdrObject>(
        "angularVelocity", [](QdrObject& o) { return o.angularVelocity; },
        [](QdrObject& o, double v) { o.angularVelocity = v; });
    P::addNumber<QdrObject>(
        "angularAcceleration", [](QdrObject& o) { return o.angularAcceleration; },
        [](QdrObject& o, double v) { o.angularAcceleration = v; });
    P::addNumber<QdrObject>(
        "angularDrag", [](QdrObject& o) { return o.angularDrag; },
        [](QdrObject& o, double v) { o.angularDrag = v; });
    P::addNumber<QdrObject>(
        "maxAngular", [](QdrObject& o) { return o.maxAngular; },
        [](QdrObject& o, double v) { o.maxAngular = v; });
    P::addNumber<QdrObject>(
        "elasticity", [](QdrObject& o) { return o.elasticity; },
        [](QdrObject& o, double v) { o.elasticity = v; });
    P::addNumber<QdrObject>(
        "mass", [](QdrObject& o) { return o.mass; }, [](QdrObject& o, double v) { o.mass = v; });
    P::addNumber<QdrObject>(
        "health", [](QdrObject& o) { return o.health; }, [](QdrObject& o, double v) { o.health = v; });
}

// Sprite colour and alpha go through their setters, so the colour transform follows every write.
void registerSpriteProperties() {
    // "alpha" plays the part that "x" plays for objects: its presence means that the sprite table
    // is already filled.
    if (!QdrClass::of<QdrSprite>() || QdrClass::of<QdrSprite>()->findOwnProperty("alpha")) {
        return;
    }
    using P = qdr::PropertyAccess;
    P::addNumber<QdrSprite>(
        "alpha", [](QdrSprite& s) { return s.get_alpha(); }, [](QdrSprite& s, double v) { s.set_alpha(v); });
    // The colour is one packed number, so a value between two colours is not a blend of their
    // channels: halfway from 0xFF0000 to 0x0000FF lies 0x7F807F, with green in it. ColorTween
    // works channel by channel instead.
    P::addNumber<QdrSprite>(
        "color", [](QdrSprite& s) { return static_cast<double>(s.get_color()); },
        [](QdrSprite& s, double v) { s.set_color(qdr::toInt32(v)); });
}

} // namespace

// The get_qdrClass methods look their class up with QdrClass::of, which is null for a class that
// was never defined, so a new tween class needs a line here.
void qdrRegisterTweenClasses() {
    QdrClass::define<QdrTween>("quadrillo.tweens.QdrTween");
    QdrClass::define<QdrTweenManager>("quadrillo.tweens.QdrTweenManager");
    QdrClass::define<qdr::VarTween>("quadrillo.tweens.misc.VarTween");
    QdrClass::define<qdr::NumTween>("quadrillo.tweens.misc.NumTween");
    QdrClass::define<qdr::AngleTween>("quadrillo.tweens.misc.AngleTween");
    QdrClass::define<qdr::ColorTween>("quadrillo.tweens.misc.ColorTween");
    QdrClass::define<qdr::LinearMotion>("quadrillo.tweens.motion.LinearMotion");
    QdrClass::define<qdr::QuadMotion>("quadrillo.tweens.motion.QuadMotion");
    QdrClass::define<qdr::CubicMotion>("quadrillo.tweens.motion.CubicMotion");
    QdrClass::define<qdr::CircularMotion>("quadrillo.tweens.motion.CircularMotion");
    QdrClass::define<qdr::LinearPath>("quadrillo.tweens.motion.LinearPath");
    QdrClass::define<qdr::QuadPath>("quadrillo.tweens.motion.QuadPath");
    registerObjectProperties();
    registerSpriteProperties();
}
