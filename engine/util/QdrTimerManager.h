#pragma once

#include "core/Ref.h"
#include "engine/QdrBasic.h"
#include "engine/util/QdrTimer.h"

#include <functional>
#include <vector>

/// The plugin that advances timers once per step. It forgets every timer on a state switch.
class QdrTimerManager : public QdrBasic {
public:
    QdrTimerManager() = default;
    void construct();

    const QdrClass* get_qdrClass() const override;

    void destroy() override;
    void update(double elapsed) override;
    virtual void add(const qdr::Ref<QdrTimer>& timer);
    // Moves the last timer into the removed one's place.
    virtual void remove(QdrTimer* timer);
    virtual void completeAll();
    // Drops every timer; each is told it is out of the list, so a later start puts it back.
    virtual void clear();
    virtual void forEach(const std::function<void(QdrTimer&)>& function);

    // The timers in list order (the list holds them, so none is freed while listed).
    const std::vector<qdr::Ref<QdrTimer>>& get_timers() const { return _timers; }

private:
    std::vector<qdr::Ref<QdrTimer>> _timers;
    bool _destroyed = false;
};
