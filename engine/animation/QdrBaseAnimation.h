#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/util/IQdrDestroyable.h"

#include <cstdint>
#include <optional>
#include <string>

class QdrAnimationController;

/// What every animation of a controller has: its name, its controller and the frame index it shows.
/// Writing `curIndex` shows that frame on the sprite only while this animation is the current one.
///
/// `parent` is an observer: the controller owns its animations and clears the link in `destroy`.
class QdrBaseAnimation : public QdrRefCounted, public IQdrDestroyable {
public:
    QdrBaseAnimation() = default;
    void construct(QdrAnimationController* parent_, const std::string& name_);

    const QdrClass* get_qdrClass() const override;

    QdrAnimationController* parent = nullptr;
    // Null once destroyed.
    std::optional<std::string> name;

    std::int32_t get_curIndex() const { return curIndex; }
    virtual std::int32_t set_curIndex(std::int32_t index);
    void destroy() override;
    virtual void update(double elapsed);
    virtual qdr::Ref<QdrBaseAnimation> clone(QdrAnimationController* parent_);

    // The name, or empty once destroyed.
    const std::string& nameOrEmpty() const;

protected:
    std::int32_t curIndex = 0;
};
