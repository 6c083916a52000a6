#pragma once

#include "engine/QdrState.h"
#include "engine/system/QdrBGSprite.h"

#include <cstdint>
#include <functional>

/// A state opened over another, updated and drawn after its parent, with its own background colour.
class QdrSubState : public QdrState {
public:
    QdrSubState() = default;
    // The default colour 0 is fully transparent.
    void construct(std::int32_t bgColor = 0);

    const QdrClass* get_qdrClass() const override;

    std::function<void()> closeCallback;

    void destroy() override;
    void draw() override;
    std::int32_t get_bgColor() const override { return _bgColor; }
    std::int32_t set_bgColor(std::int32_t value) override;
    virtual void close();

    QdrState* get_parentState() const { return _parentState; }
    const qdr::Ref<QdrBGSprite>& get_bgSprite() const { return _bgSprite; }
    bool get_created() const { return _created; }

private:
    friend class QdrState;
    qdr::Ref<QdrBGSprite> _bgSprite;
    // Back-link, cleared in destroy.
    QdrState* _parentState = nullptr;
    std::int32_t _bgColor = 0;
    bool _created = false;
};
