#include "engine/tweens/QdrTween.h"

#include "core/QdrClass.h"
#include "engine/tweens/QdrTweenManager.h"

Ref<QdrTweenManager>& QdrTween::globalManager() {
    static Ref<QdrTweenManager> value;
    return value;
}

const QdrClass* QdrTweenManager::get_qdrClass() const {
    return QdrClass::of<QdrTweenManager>();
}
