#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/util/IQdrDestroyable.h"

#include <cstdint>
#include <functional>

class QdrObject;
class QdrTimer;
template <class T> class QdrPool;

/// Blinks an object: toggles its visibility once per interval for a duration, on a timer of the global
/// timer manager, then leaves it with the chosen end visibility. One flicker per object; records are pooled.
///
/// A bound record holds its object, so the object stays valid (and its address unique) for as long as it
/// is bound, also across a state switch. Each record counts its uses: a callback that stops its own
/// flicker, or starts a new one on the same object (which reuses the record), ends the old run there.
class QdrFlicker : public QdrRefCounted, public IQdrDestroyable {
public:
    using Callback = std::function<void(QdrFlicker&)>;

    QdrFlicker() = default;
    void construct() {}

    // The object's running flicker (the one already running when forceRestart is false). An interval of 0
    // or less becomes the step's length. Null for a null object.
    static qdr::Ref<QdrFlicker> flicker(const qdr::Ref<QdrObject>& object, double duration = 1,
                                        double interval = 0.04, bool endVisibility = true,
                                        bool forceRestart = true, Callback completionCallback = nullptr,
                                        Callback progressCallback = nullptr);
    static bool isFlickering(const QdrObject* object);
    // The object becomes visible; no callback runs.
    static void stopFlickering(const QdrObject* object);

    static QdrPool<QdrFlicker>& pool();

    qdr::Ref<QdrObject> object;
    bool endVisibility = false;
    qdr::Ref<QdrTimer> timer;
    Callback completionCallback;
    Callback progressCallback;
    double duration = 0;
    double interval = 0;

    void destroy() override;
    virtual void start(const qdr::Ref<QdrObject>& object_, double duration_, double interval_,
                       bool endVisibility_, Callback completionCallback_, Callback progressCallback_);
    virtual void stop();
    virtual void release();
    virtual void flickerProgress(QdrTimer& caller);

private:
    // Whether the record still runs the flicker of that use.
    bool runs(std::uint64_t use, const QdrObject* target) const {
        return _use == use && object.get() == target;
    }

    std::uint64_t _use = 0;
};
