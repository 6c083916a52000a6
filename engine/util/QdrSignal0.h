#pragma once

#include "engine/util/QdrBaseSignal.h"

class QdrClass;

/// A signal whose listeners take no argument.
class QdrSignal0 : public QdrBaseSignal<> {
public:
    void construct() {}
    void dispatch() final { dispatch0(); }
    virtual void dispatch0() { dispatchListeners(); }
    const QdrClass* get_qdrClass() const override;
};
