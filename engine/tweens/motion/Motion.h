#pragma once

#include "engine/QdrObject.h"
#include "engine/tweens/QdrTween.h"

namespace qdr {

/// The base of the motions and paths: `scale` gives a point (x, y) and the object is placed there through
/// setPosition. While it holds an object the motion keeps it immovable and restores the object's own
/// setting when it ends. A null object is never touched.
class Motion : public QdrTween {
public:
    Motion() = default;
    void construct(const TweenOptions& options = {}, Ref<QdrTweenManager> manager_ = nullptr) {
        x = 0;
        y = 0;
        QdrTween::construct(options, std::move(manager_));
    }

    double x = 0;
    double y = 0;

    void destroy() override;
    void update(double elapsed) override;
    void onEnd() override;
    virtual Motion& setObject(const Ref<QdrObject>& object);
    virtual void postUpdate();

    const Ref<QdrObject>& get_object() const noexcept { return _object; }

protected:
    Ref<QdrObject> _object;
    bool _wasObjectImmovable = false;
};

} // namespace qdr

// The motions and paths QdrTween's entry points return, complete wherever their base is (QdrTween.h).
#include "engine/tweens/motion/CircularMotion.h"
#include "engine/tweens/motion/CubicMotion.h"
#include "engine/tweens/motion/LinearMotion.h"
#include "engine/tweens/motion/LinearPath.h"
#include "engine/tweens/motion/QuadMotion.h"
#include "engine/tweens/motion/QuadPath.h"
