#pragma once

#include "engine/util/QdrBaseSignal.h"

/// A signal whose listeners take two arguments.
template <class T1, class T2> class QdrSignal2 : public QdrBaseSignal<T1, T2> {
public:
    void construct() {}
    void dispatch(T1 value1, T2 value2) final { dispatch2(value1, value2); }
    virtual void dispatch2(T1 value1, T2 value2) { this->dispatchListeners(value1, value2); }
};
