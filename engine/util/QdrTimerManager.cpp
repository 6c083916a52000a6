/*
 * Advances the listed timers in two passes: update first moves the counters of the running ones,
 * then calls onLoopFinished on those whose loop count changed. The list holds a reference to each
 * timer, and the timer's _inManager flag mirrors its membership: start and cancel in QdrTimer set
 * and reset it, while clear resets it here. Callbacks may change the list, so the loops go by
 * index or work on separate references.
 */
#include "engine/util/QdrTimerManager.h"

#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/util/QdrListener.h"

#include <cstdint>

void QdrTimerManager::construct() {
    _timers.clear();
    QdrBasic::construct();
    set_visible(false);
    if (QdrG::signals) {
        QdrG::signals->stateSwitched->add(QdrListener<>::bind(this, &QdrTimerManager::clear));
    }
}

const QdrClass* QdrTimerManager::get_qdrClass() const {
    return QdrClass::of<QdrTimerManager>();
}

void QdrTimerManager::destroy() {
    clear();
    _destroyed = true;
    if (QdrG::signals) {
        QdrG::signals->stateSwitched->remove(QdrListener<>::bind(this, &QdrTimerManager::clear));
    }
    QdrBasic::destroy();
}

void QdrTimerManager::update(double elapsed) {
    const auto keep = qdr::keepAlive(this);
    std::vector<qdr::Ref<QdrTimer>> looped;
    for (std::size_t i = 0; i < _timers.size(); ++i) {
        qdr::Ref<QdrTimer> timer = _timers[i];
        // A negative or NaN time is skipped (the comparison is false for NaN).
        if (timer && timer->active && !timer->finished && timer->time >= 0) {
            const std::int32_t before = timer->_loopsCounter;
            timer->update(elapsed);
            // A timer is noted once however many loops it made: with time 1, loops 0 and 3.5
            // elapsed, the count goes up by 3 but the callback runs once.
            if (timer->_loopsCounter != before) {
                looped.push_back(timer);
            }
        }
    }
    // The references in looped keep these timers alive even when a callback clears the list.
    for (const qdr::Ref<QdrTimer>& timer : looped) {
        timer->onLoopFinished();
    }
}

void QdrTimerManager::add(const qdr::Ref<QdrTimer>& timer) {
    if (timer && !_destroyed) {
        _timers.push_back(timer);
    }
}

void QdrTimerManager::remove(QdrTimer* timer) {
    for (std::size_t i = 0; i < _timers.size(); ++i) {
        if (_timers[i].get() == timer) {
            qdr::Ref<QdrTimer> keep = _timers[i]; // freed (if at all) after the list is consistent
            // The order changes: removing A from A, B, C leaves C, B.
            _timers[i] = _timers.back();
            _timers.pop_back();
            return;
        }
    }
}

void QdrTimerManager::completeAll() {
    // Collected first because onLoopFinished cancels a finished timer, which reorders _timers.
    // Timers with 0 loops are left out, as they would never finish.
    std::vector<qdr::Ref<QdrTimer>> timers;
    for (const qdr::Ref<QdrTimer>& timer : _timers) {
        if (timer && timer->active && timer->loops > 0) {
            timers.push_back(timer);
        }
    }
    for (const qdr::Ref<QdrTimer>& timer : timers) {
        // A callback that pauses its timer without finishing it ends the run of that timer.
        while (!timer->finished && timer->active) {
            // Advancing by the time left makes one loop a pass, so a timer with 3 loops gets three
            // callbacks.
            timer->update(timer->get_timeLeft());
            timer->onLoopFinished();
        }
    }
}

void QdrTimerManager::clear() {
    while (!_timers.empty()) {
        qdr::Ref<QdrTimer> timer = _timers.back();
        _timers.pop_back();
        if (timer) {
            timer->_inManager = false;
        }
    }
}

void QdrTimerManager::forEach(const std::function<void(QdrTimer&)>& function) {
    for (std::size_t i = 0; i < _timers.size(); ++i) {
        qdr::Ref<QdrTimer> timer = _timers[i];
        if (timer && function) {
            function(*timer);
        }
    }
}
