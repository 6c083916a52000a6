#pragma once

#include "engine/system/QdrStaticSlot.h"

/// The thirty easing curves: each maps a tween's linear progress t to its eased progress. The class
/// variables are read at every call, so a changed value takes effect at the next call. The
/// groupings of the arithmetic are fixed: results are exact to the bit.
class QdrEase {
public:
    QdrEase() = delete;

private:
    static QdrStaticSlot<double> PI2Slot;
    static QdrStaticSlot<double> ELSlot;
    static QdrStaticSlot<double> B1Slot;
    static QdrStaticSlot<double> B2Slot;
    static QdrStaticSlot<double> B3Slot;
    static QdrStaticSlot<double> B4Slot;
    static QdrStaticSlot<double> B5Slot;
    static QdrStaticSlot<double> B6Slot;
    static QdrStaticSlot<double> ELASTIC_AMPLITUDESlot;
    static QdrStaticSlot<double> ELASTIC_PERIODSlot;

public:
    // The class variables a game may tune; each curve reads them at every call.
    static constexpr double& PI2 = PI2Slot.value;
    static constexpr double& EL = ELSlot.value;
    static constexpr double& B1 = B1Slot.value;
    static constexpr double& B2 = B2Slot.value;
    static constexpr double& B3 = B3Slot.value;
    static constexpr double& B4 = B4Slot.value;
    static constexpr double& B5 = B5Slot.value;
    static constexpr double& B6 = B6Slot.value;
    static constexpr double& ELASTIC_AMPLITUDE = ELASTIC_AMPLITUDESlot.value;
    static constexpr double& ELASTIC_PERIOD = ELASTIC_PERIODSlot.value;

    // Puts the class variables back to their start-up values.
    static void resetVariables();

    static double quadIn(double t);
    static double quadOut(double t);
    static double quadInOut(double t);
    static double cubeIn(double t);
    static double cubeOut(double t);
    static double cubeInOut(double t);
    static double quartIn(double t);
    static double quartOut(double t);
    static double quartInOut(double t);
    static double quintIn(double t);
    static double quintOut(double t);
    static double quintInOut(double t);
    static double sineIn(double t);
    static double sineOut(double t);
    static double sineInOut(double t);
    static double bounceIn(double t);
    static double bounceOut(double t);
    static double bounceInOut(double t);
    static double circIn(double t);
    static double circOut(double t);
    static double circInOut(double t);
    static double expoIn(double t);
    static double expoOut(double t);
    static double expoInOut(double t);
    static double backIn(double t);
    static double backOut(double t);
    static double backInOut(double t);
    static double elasticIn(double t);
    static double elasticOut(double t);
    static double elasticInOut(double t);
};
