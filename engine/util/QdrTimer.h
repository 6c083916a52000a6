#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/util/IQdrDestroyable.h"

#include <cstdint>
#include <functional>

class QdrTimerManager;

/// A callback after a number of seconds, once or repeatedly. A timer does not run by itself: its manager
/// advances it once per step and calls the callbacks after every timer has been advanced.
class QdrTimer : public QdrRefCounted, public IQdrDestroyable {
public:
    using Callback = std::function<void(QdrTimer&)>;

    QdrTimer() = default;
    ~QdrTimer() override;
    // Without a manager the global one is used (none while it is unset: the timer then never advances).
    void construct(qdr::Ref<QdrTimerManager> manager_ = nullptr);

    const QdrClass* get_qdrClass() const override;

    // The global manager, set by the plugin front end.
    static qdr::Ref<QdrTimerManager>& globalManager();

    qdr::Ref<QdrTimerManager> manager;
    double time = 0;
    std::int32_t loops = 0;
    bool active = false;
    bool finished = false;
    Callback onComplete;

    // Only drops the callback: the timer stays in its manager as it was.
    void destroy() override;
    // Negative time and loop counts are taken by their absolute value; 0 loops runs without end.
    virtual QdrTimer& start(double time_ = 1, Callback onComplete_ = nullptr, std::int32_t loops_ = 1);
    // A negative time (the default) keeps the current one.
    virtual QdrTimer& reset(double newTime = -1);
    virtual void cancel();
    virtual void update(double elapsed);
    virtual void onLoopFinished();

    double get_timeLeft() const { return time - _timeCounter; }
    double get_elapsedTime() const { return _timeCounter; }
    std::int32_t get_loopsLeft() const { return loops - _loopsCounter; }
    std::int32_t get_elapsedLoops() const { return _loopsCounter; }
    double get_progress() const { return time > 0 ? _timeCounter / time : 0; }
    bool get_inManager() const { return _inManager; }

private:
    friend class QdrTimerManager;
    double _timeCounter = 0;
    std::int32_t _loopsCounter = 0;
    bool _inManager = false;
};
