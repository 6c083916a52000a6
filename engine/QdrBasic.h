#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/util/IQdrDestroyable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QdrCamera;

// A camera list shared by identity: the default list is the camera front end's own list object, and
// an object's own list may be handed around. Null stands for "the default cameras".
using QdrCameraList = std::shared_ptr<std::vector<qdr::Ref<QdrCamera>>>;

/// Root of everything a state holds and runs. The four life flags are read directly and written through
/// their setters, which subclasses override to react. `destroy` is the logical release: idempotent, it
/// leaves the object safe to call into.
class QdrBasic : public QdrRefCounted, public IQdrDestroyable {
public:
    // Kind codes, so collision and group code can tell kinds apart without type tests.
    static constexpr std::int32_t TYPE_BASIC = 0;
    static constexpr std::int32_t TYPE_OBJECT = 1;
    static constexpr std::int32_t TYPE_GROUP = 2;
    static constexpr std::int32_t TYPE_TILEMAP = 3;
    static constexpr std::int32_t TYPE_SPRITEGROUP = 4;

    QdrBasic() = default;
    void construct() {}

    const QdrClass* get_qdrClass() const override;

    std::int32_t ID = -1;
    // Set by the subclasses' construction only.
    std::int32_t quadrilloType = TYPE_BASIC;

    bool get_active() const noexcept { return active; }
    bool get_visible() const noexcept { return visible; }
    bool get_alive() const noexcept { return alive; }
    bool get_exists() const noexcept { return exists; }

    void destroy() override;
    virtual void kill();
    virtual void revive();
    virtual void update(double elapsed);
    virtual void draw();

    // What a group walk is about to call on its members.
    enum class FramePass { Update, Draw };
    // Cache hints from the group walks, which reach their members in order and would otherwise wait on
    // memory at each one. Some members ahead of the walk, `prefetchFields` asks for the lines of this object
    // that the pass reads; nearer, `prefetchParts` asks for the objects it points to that the pass reads
    // (their addresses lie in those lines). Hints only: nothing observable is read or changed.
    virtual void prefetchFields(FramePass /*pass*/) const {}
    virtual void prefetchParts(FramePass /*pass*/) const {}
    virtual bool set_visible(bool value);
    virtual bool set_active(bool value);
    virtual bool set_exists(bool value);
    virtual bool set_alive(bool value);
    // The first own camera, else the first default camera; null when the list used is empty.
    virtual qdr::Ref<QdrCamera> get_camera();
    // Replaces only the first own camera (making a one-element list when there is none).
    virtual qdr::Ref<QdrCamera> set_camera(qdr::Ref<QdrCamera> value);
    // The own list, or the default list when the own list is null (an empty own list is returned as is).
    // The object's own list, or the default list object when it has none.
    virtual const QdrCameraList& get_cameras();
    virtual QdrCameraList set_cameras(QdrCameraList value);
    virtual std::string toString();

protected:
    bool active = true;
    bool visible = true;
    bool alive = true;
    bool exists = true;
    QdrCameraList _cameras;
};
