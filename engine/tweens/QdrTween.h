#pragma once

#include "core/Ref.h"

class QdrTweenManager;

// Minimal tween entry point: only the global manager the plugin front end publishes.
class QdrTween {
public:
    QdrTween() = delete;
    static Ref<QdrTweenManager>& globalManager();
};
