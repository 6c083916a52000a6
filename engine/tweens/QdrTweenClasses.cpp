#include "engine/tweens/QdrTweenClasses.h"

#include "core/QdrClass.h"
#include "engine/tweens/QdrTweenManager.h"

void qdrRegisterTweenClasses() {
    QdrClass::define<QdrTweenManager>("quadrillo.tweens.QdrTweenManager");
}
