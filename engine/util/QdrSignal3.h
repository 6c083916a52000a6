/*
 * Sends three-argument values to listeners: the final dispatch forwards to the virtual dispatch3,
 * so overriding dispatch3 changes both ways of sending.
 */
#pragma once

#include "engine/util/QdrBaseSignal.h"

/// A signal whose listeners take three arguments.
template <class T1, class T2, class T3> class QdrSignal3 : public QdrBaseSignal<T1, T2, T3> {
public:
    void construct() {}
    void dispatch(T1 value1, T2 value2, T3 value3) final { dispatch3(value1, value2, value3); }
    virtual void dispatch3(T1 value1, T2 value2, T3 value3) {
        this->dispatchListeners(value1, value2, value3);
    }
};
