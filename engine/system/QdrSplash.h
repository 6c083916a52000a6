#pragma once

#include "engine/QdrState.h"

class QdrClass;

// Minimal engine splash: it shows nothing and hands over to the first state at its first step, as the
// full splash does when it ends.
class QdrSplash : public QdrState {
public:
    QdrSplash() = default;
    void construct() { QdrState::construct(); }
    const QdrClass* get_qdrClass() const override;

    // The state the splash hands over to; set by the first game reset.
    static const QdrClass*& nextState();

    void update(double elapsed) override;

private:
    bool _handedOver = false;
};
