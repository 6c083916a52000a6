/*
 * Sends four values to listeners: dispatch is closed to overriding and calls the virtual
 * dispatch4, which is where a subclass can change or suppress delivery.
 */
#pragma once

#include "engine/util/QdrBaseSignal.h"

/// A signal whose listeners take four arguments.
template <class T1, class T2, class T3, class T4> class QdrSignal4 : public QdrBaseSignal<T1, T2, T3, T4> {
public:
    void construct() {}
    void dispatch(T1 value1, T2 value2, T3 value3, T4 value4) final {
        dispatch4(value1, value2, value3, value4);
    }
    virtual void dispatch4(T1 value1, T2 value2, T3 value3, T4 value4) {
        this->dispatchListeners(value1, value2, value3, value4);
    }
};
