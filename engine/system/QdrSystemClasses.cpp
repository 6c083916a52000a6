/*
 * Enters the system package's classes in the class registry under fixed text names, then makes the
 * alpha of platform display objects reachable by name.
 */
#include "engine/system/QdrSystemClasses.h"

#include "core/QdrClass.h"
#include "engine/QdrObject.h"
#include "engine/system/QdrBGSprite.h"
#include "engine/system/QdrLinkedList.h"
#include "engine/system/QdrQuadTree.h"
#include "engine/system/QdrSound.h"
#include "engine/system/QdrSoundGroup.h"
#include "engine/system/QdrSplash.h"
#include "engine/system/QdrVersion.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/util/PropertyAccess.h"
#include "platform/display/DisplayObject.h"

namespace {

// The splash fades platform display objects by name, as tweens reach engine objects.
void registerDisplayObjectProperties() {
    QdrClass::define<platform::DisplayObject>("platform.display.DisplayObject");
    // The result of `of` is dereferenced unchecked, so the class has to be defined first. A later
    // run finds the property and stops here, which keeps it from being added twice.
    if (QdrClass::of<platform::DisplayObject>()->findOwnProperty("alpha")) {
        return;
    }
    // Neither lambda captures anything; the object comes in as an argument. A tween writing 0.5 to
    // "alpha" by name thus ends in set_alpha(0.5) on that object.
    qdr::PropertyAccess::addNumber<platform::DisplayObject>(
        "alpha", [](platform::DisplayObject& o) { return o.get_alpha(); },
        [](platform::DisplayObject& o, double v) { o.set_alpha(v); });
}

} // namespace

void qdrRegisterSystemClasses() {
    QdrClass::define<QdrVersion>("quadrillo.system.QdrVersion");
    QdrClass::define<QdrSplash>("quadrillo.system.QdrSplash");
    QdrClass::define<QdrBGSprite>("quadrillo.system.QdrBGSprite");
    QdrClass::define<QdrQuadTree>("quadrillo.system.QdrQuadTree");
    QdrClass::define<QdrLinkedList>("quadrillo.system.QdrLinkedList");
    QdrClass::define<QdrSound>("quadrillo.system.QdrSound");
    QdrClass::define<QdrSoundGroup>("quadrillo.system.QdrSoundGroup");
    QdrClass::define<qdr::SoundFrontEnd>("quadrillo.system.frontEnds.SoundFrontEnd");
    registerDisplayObjectProperties();
}
