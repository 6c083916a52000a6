#include "engine/util/QdrTimer.h"

#include "core/QdrClass.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/util/QdrDestroyUtil.h"
#include "engine/util/QdrTimerManager.h"

#include <cmath>
#include <cstdlib>

QdrTimer::~QdrTimer() = default;

void QdrTimer::construct(qdr::Ref<QdrTimerManager> manager_) {
    manager = manager_ ? std::move(manager_) : globalManager();
}

const QdrClass* QdrTimer::get_qdrClass() const {
    return QdrClass::of<QdrTimer>();
}

namespace {
// Destroyed, not only dropped: its timers' callbacks may hold what holds the manager.
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<QdrTimerManager>> timerGlobalManager{
    "QdrTimer::globalManager", [] { return qdr::Ref<QdrTimerManager>(); },
    &QdrDestroyUtil::destroyAndClear<QdrTimerManager>};
} // namespace

qdr::Ref<QdrTimerManager>& QdrTimer::globalManager() {
    return timerGlobalManager.value;
}

void QdrTimer::destroy() {
    onComplete = nullptr;
}

QdrTimer& QdrTimer::start(double time_, Callback onComplete_, std::int32_t loops_) {
    if (manager && !_inManager) {
        manager->add(qdr::self<QdrTimer>(this));
        _inManager = true;
    }
    active = true;
    finished = false;
    time = std::fabs(time_);
    // INT_MIN has no positive counterpart; it stays as large as a count can be.
    loops = loops_ == INT32_MIN ? INT32_MAX : std::abs(loops_);
    onComplete = std::move(onComplete_);
    _timeCounter = 0;
    _loopsCounter = 0;
    return *this;
}

QdrTimer& QdrTimer::reset(double newTime) {
    if (newTime < 0 || std::isnan(newTime)) {
        newTime = time;
    }
    return start(newTime, onComplete, loops);
}

void QdrTimer::cancel() {
    finished = true;
    active = false;
    if (manager && _inManager) {
        const auto keep = qdr::keepAlive(this); // the manager's list may hold the last reference
        manager->remove(this);
        _inManager = false;
    }
}

void QdrTimer::update(double elapsed) {
    _timeCounter += elapsed;
    while (_timeCounter >= time && active && !finished) {
        const double before = _timeCounter;
        _timeCounter -= time;
        ++_loopsCounter;
        if (loops > 0 && _loopsCounter >= loops) {
            finished = true;
        }
        // A zero-length loop would never use the counter up: one loop per update is enough.
        if (!(_timeCounter < before)) {
            break;
        }
    }
}

void QdrTimer::onLoopFinished() {
    const auto keep = qdr::keepAlive(this);
    if (finished) {
        cancel();
    }
    if (onComplete) {
        Callback callback = onComplete; // the callback may replace itself
        callback(*this);
    }
}
