#pragma once

#include "engine/util/QdrBaseSignal.h"

/// A signal whose listeners take one argument.
template <class T1> class QdrSignal1 : public QdrBaseSignal<T1> {
public:
    void construct() {}
    void dispatch(T1 value1) final { dispatch1(value1); }
    virtual void dispatch1(T1 value1) { this->dispatchListeners(value1); }
};
