#pragma once

#include "core/Ref.h"
#include "engine/QdrBasic.h"
#include "engine/group/QdrTypedGroup.h"

#include <cstdint>

class QdrSubState;

/// One screen of the game: a group of what it shows and runs, with a create hook the game object calls
/// once the state becomes current. A sub-state opened over it is handed over at the next step.
class QdrState : public QdrTypedGroup<QdrBasic> {
public:
    QdrState();
    ~QdrState() override;
    void construct(std::int32_t maxSize = 0);

    const QdrClass* get_qdrClass() const override;

    bool persistentUpdate = false;
    bool persistentDraw = true;
    bool destroySubStates = true;
    qdr::Ref<QdrSubState> subState;

    void destroy() override;
    void draw() override;
    virtual void create() {}
    virtual void openSubState(const qdr::Ref<QdrSubState>& subState_);
    virtual void closeSubState();
    virtual void resetSubState();
    virtual bool switchTo(QdrState* /*nextState*/) { return true; }
    virtual void onFocusLost() {}
    virtual void onFocus() {}
    virtual void onResize(std::int32_t /*width*/, std::int32_t /*height*/) {}
    virtual void tryUpdate(double elapsed);
    virtual std::int32_t get_bgColor() const;
    virtual std::int32_t set_bgColor(std::int32_t value);

    const qdr::Ref<QdrSubState>& get_requestedSubState() const { return _requestedSubState; }
    bool get_requestSubStateReset() const { return _requestSubStateReset; }

protected:
    qdr::Ref<QdrSubState> _requestedSubState;
    bool _requestSubStateReset = false;
};
