#pragma once

#include "engine/QdrBasic.h"

// Minimal tween manager: the plugin slot after the timer manager; it runs no tweens yet.
class QdrTweenManager : public QdrBasic {
public:
    QdrTweenManager() = default;
    void construct() {
        QdrBasic::construct();
        set_visible(false);
    }
    const QdrClass* get_qdrClass() const override;
    virtual void clear() {}
};
