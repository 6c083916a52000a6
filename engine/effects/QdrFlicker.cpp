/*
 * Runs flickers through a map from object to running record and a pool of records. `flicker`
 * returns or stops a run already bound to the object, then takes a record, starts its timer and
 * binds it. Timer ticks enter `flickerProgress`, which toggles the object and applies the end
 * visibility on the last loop. That path and `stop` both finish in `release`, which unbinds the
 * record before pooling it.
 */
#include "engine/effects/QdrFlicker.h"

#include "core/QdrNum.h"
#include "engine/QdrG.h"
#include "engine/QdrObject.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/util/QdrPool.h"
#include "engine/util/QdrTimer.h"
#include "engine/util/QdrTimerManager.h"

#include <climits>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

using BoundObjects = std::unordered_map<const QdrObject*, qdr::Ref<QdrFlicker>>;

void stopAll(BoundObjects& bound);

// A reset stops every running flicker: its timer, its object and the record itself let go.
QDR_STATE_SLOT QdrStaticSlot<BoundObjects> flickerBoundObjects{"QdrFlicker::boundObjects",
                                                               [] { return BoundObjects(); }, &stopAll};
QDR_BASE_SLOT QdrStaticSlot<QdrPool<QdrFlicker>> flickerPool{
    "QdrFlicker::pool", [] { return QdrPool<QdrFlicker>(); }, &QdrPool<QdrFlicker>::empty,
    QdrStaticRegistry::Kind::BASE};

BoundObjects& boundObjects() {
    return flickerBoundObjects.value;
}

void stopAll(BoundObjects& bound) {
    // `stop` reaches `release`, which erases from the map and would invalidate an iterator over
    // it, so the records are copied out and the map emptied first.
    std::vector<qdr::Ref<QdrFlicker>> running;
    for (const auto& entry : bound) {
        running.push_back(entry.second);
    }
    bound.clear();
    for (const qdr::Ref<QdrFlicker>& record : running) {
        record->stop();
    }
}

// The duration in whole intervals, held in the int range first (a NaN gives 0).
std::int32_t loopsOf(double duration, double interval) {
    // A duration of 1 with an interval of 0.04 gives 25 loops.
    const double q = duration / interval;
    return std::isnan(q) ? 0 : qdr::clampedInt(q, INT_MIN + 1, INT_MAX);
}

} // namespace

QdrPool<QdrFlicker>& QdrFlicker::pool() {
    return flickerPool.value;
}

qdr::Ref<QdrFlicker> QdrFlicker::flicker(const qdr::Ref<QdrObject>& object, double duration, double interval,
                                         bool endVisibility, bool forceRestart, Callback completionCallback,
                                         Callback progressCallback) {
    // A copy: the caller may pass the running record's own field, which stopping it clears.
    const qdr::Ref<QdrObject> target = object;
    if (!target) {
        return nullptr;
    }
    auto found = boundObjects().find(target.get());
    if (found != boundObjects().end()) {
        qdr::Ref<QdrFlicker> running = found->second;
        if (!forceRestart) {
            return running;
        }
        // This erases the entry `found` points to, so `found` is not used afterwards. It comes
        // before `pool().get()` so that the same record can serve the new run.
        running->stop();
    }
    if (!(interval > 0)) {
        interval = QdrG::elapsed;
    }
    // Before the first step the step's length is still 0: take the nominal one, as the game computes it.
    if (!(interval > 0)) {
        const std::int32_t rate = QdrG::get_updateFramerate();
        interval = (1000.0 / (rate > 0 ? rate : 60)) / 1000.0;
    }
    qdr::Ref<QdrFlicker> record = pool().get();
    record->start(target, duration, interval, endVisibility, std::move(completionCallback),
                  std::move(progressCallback));
    boundObjects()[target.get()] = record;
    return record;
}

bool QdrFlicker::isFlickering(const QdrObject* object) {
    return object && boundObjects().contains(object);
}

void QdrFlicker::stopFlickering(const QdrObject* object) {
    auto found = boundObjects().find(object);
    if (found != boundObjects().end()) {
        qdr::Ref<QdrFlicker> running = found->second;
        running->stop();
    }
}

void QdrFlicker::destroy() {
    object = nullptr;
    timer = nullptr;
    completionCallback = nullptr;
    progressCallback = nullptr;
    // Moving the count on makes a late tick of the ended run do nothing, and makes `runs` false
    // for a `flickerProgress` still on the stack.
    ++_use;
}

void QdrFlicker::start(const qdr::Ref<QdrObject>& object_, double duration_, double interval_,
                       bool endVisibility_, Callback completionCallback_, Callback progressCallback_) {
    object = object_;
    duration = duration_;
    interval = interval_;
    endVisibility = endVisibility_;
    completionCallback = std::move(completionCallback_);
    progressCallback = std::move(progressCallback_);
    ++_use;
    // The callback keeps this number and compares it on each tick, since the record may by then be
    // serving a later run.
    const std::uint64_t use = _use;
    qdr::Ref<QdrFlicker> self = qdr::self(this);
    timer = qdr::make<QdrTimer>();
    timer->start(
        interval,
        [self, use](QdrTimer& caller) {
            if (self->_use == use) {
                self->flickerProgress(caller);
            }
        },
        loopsOf(duration, interval));
}

void QdrFlicker::stop() {
    const auto keep = qdr::keepAlive(this);
    if (timer) {
        qdr::Ref<QdrTimer> t = timer;
        t->cancel();
    }
    if (object) {
        qdr::Ref<QdrObject> o = object;
        // `endVisibility` plays no part here; it applies only to a run that reaches its last loop.
        o->set_visible(true);
    }
    release();
}

void QdrFlicker::release() {
    const auto keep = qdr::keepAlive(this);
    auto found = boundObjects().find(object.get());
    // The object may already be bound to a newer record, which must stay bound. After a reset, or
    // with a null object, the lookup finds nothing.
    if (found != boundObjects().end() && found->second.get() == this) {
        boundObjects().erase(found);
    }
    pool().put(qdr::self<QdrFlicker>(this));
}

void QdrFlicker::flickerProgress(QdrTimer& caller) {
    const auto keep = qdr::keepAlive(this);
    qdr::Ref<QdrObject> target = object;
    if (!target) {
        return;
    }
    const std::uint64_t use = _use;
    target->set_visible(!target->get_visible());
    if (progressCallback) {
        // The call goes through a copy because the callback may stop this flicker, and clearing
        // the field would destroy the function while it runs.
        Callback progress = progressCallback;
        progress(*this);
        if (!runs(use, target.get())) {
            return;
        }
    }
    // A run with 0 loops, as from a duration of 0, does not end here and blinks until it is
    // stopped.
    if (caller.loops > 0 && caller.get_loopsLeft() == 0) {
        // 25 toggles starting from visible end on hidden, so the final state is set outright and
        // does not depend on the loop count being odd or even.
        target->set_visible(endVisibility);
        if (completionCallback) {
            Callback completion = completionCallback;
            completion(*this);
            // The completion callback may have started a new flicker on this record; releasing it
            // now would end that new run.
            if (!runs(use, target.get())) {
                return;
            }
        }
        release();
    }
}
