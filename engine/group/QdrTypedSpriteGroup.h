/*
 * Passes changes made to one sprite on to the members of a held group. Most setters compare the
 * new value with the stored one, send a delta, a factor or the value itself through
 * `transformChildren` to a small static transform, and then store it. The four callback points do
 * the same for changes of their coordinates. Container calls go to `group`, and size, overlap and
 * screen queries loop over its members. `construct` must run before members are added, since the
 * group is made there; after `destroy` the calls that need the group fall back to null, -1, 0 or
 * nothing.
 */
#pragma once

#include "core/QdrClass.h"
#include "core/Ref.h"
#include "engine/QdrSprite.h"
#include "engine/group/IQdrGroupHolder.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/group/QdrTypedGroupIterator.h"
#include "engine/math/QdrCallbackPoint.h"
#include "engine/math/QdrPoint.h"
#include "engine/util/QdrDestroyUtil.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

/// A sprite that makes a group of sprites behave as one: moving, turning, fading, flipping, tinting,
/// hiding or killing it does the same to every member at once (as a delta or as the new value). The
/// members keep their own world coordinates and draw themselves; the sprite group draws nothing. The
/// group's position is applied to a member as an offset when it joins.
///
/// Nothing is passed on while `group` is null: during construction (the sprite's set-up runs the setters
/// before the group exists) and after `destroy`.
template <class T = QdrSprite> class QdrTypedSpriteGroup : public QdrSprite, public IQdrGroupHolder {
    // The transforms call sprite setters on `T`, and `clone()` casts a cloned `QdrSprite` back to
    // `T`, so an unrelated type could not work here.
    static_assert(std::is_base_of_v<QdrSprite, T>, "sprite group members are sprites");

public:
    using Group = QdrTypedGroup<T>;
    using Members = typename Group::Members;
    using Factory = typename Group::Factory;
    using Comparator = typename Group::Comparator;
    using Filter = typename Group::Filter;
    using Function = typename Group::Function;
    // Carries exactly one value per call; a function that needs more has to capture the rest, as
    // `reset` and `replaceColor` do.
    template <class V> using Transform = std::function<void(T&, V)>;

    QdrTypedSpriteGroup() = default;
    // After `destroy()` these pointers are already null, so the loop only acts on an object that
    // is dropped without it. The points hold a raw `this` in their callbacks and must not fire
    // once this object is gone.
    ~QdrTypedSpriteGroup() override {
        // The callback points reach back here; someone else may still hold one.
        for (qdr::Ref<QdrPoint>* p : {&offset, &origin, &scale, &scrollFactor}) {
            if (*p) {
                (*p)->destroy();
            }
        }
    }
    void construct(double x_ = 0, double y_ = 0, std::int32_t maxSize_ = 0) {
        _skipTransformChildren = false;
        QdrSprite::construct(x_, y_);
        // Made only after the base set-up, so position changes in that set-up are stored and reach
        // nobody.
        group = qdr::make<Group>(maxSize_);
    }

    const QdrClass* get_qdrClass() const override { return QdrClass::of<QdrTypedSpriteGroup<T>>(); }

    // The member container; null after destroy.
    qdr::Ref<Group> group;

    // Lends a plain pointer without a reference; a caller that runs member code while using it
    // should hold its own `Ref`.
    QdrTypedGroupBase* get_heldGroup() override { return group.get(); }
    // The member array itself (empty slots included); null without a group. Never cached: the group owns it.
    Members* get_members() { return group ? group->get_members() : nullptr; }
    std::int32_t get_length() const { return group ? group->length : 0; }
    std::int32_t get_maxSize() const { return group ? group->get_maxSize() : 0; }
    // Without a group the size is not kept anywhere, only handed back.
    std::int32_t set_maxSize(std::int32_t size) { return group ? group->set_maxSize(size) : size; }

    // --- Lifetime and step ---------------------------------------------------------------------------

    void initVars() override {
        quadrilloType = TYPE_SPRITEGROUP;
        // Each lambda captures `this` without owning it; a counted reference here would make the
        // object keep itself alive through its own points.
        offset = callbackPoint([this](QdrPoint& p) { offsetCallback(p); });
        origin = callbackPoint([this](QdrPoint& p) { originCallback(p); });
        scale = callbackPoint([this](QdrPoint& p) { scaleCallback(p); });
        scrollFactor = callbackPoint([this](QdrPoint& p) { scrollFactorCallback(p); });
        // These calls come after the callbacks are attached, but `group` is still null during
        // construction, so `transformChildren` returns at once.
        scale->set(1, 1);
        scrollFactor->set(1, 1);
        // The motion points have no callback: a change to velocity, acceleration, drag or the
        // speed limit stays with the group and is not copied to the members.
        velocity = QdrPoint::get(0, 0);
        acceleration = QdrPoint::get(0, 0);
        drag = QdrPoint::get(0, 0);
        maxVelocity = QdrPoint::get(10000, 10000);
        // The object's own step records its start position here.
        last = QdrPoint::get(get_x(), get_y());
        pixelPerfectPosition = get_defaultPixelPerfectPosition();
    }

    void destroy() override {
        for (qdr::Ref<QdrPoint>* p : {&offset, &origin, &scale, &scrollFactor}) {
            *p = QdrDestroyUtil::destroy(*p);
        }
        // The group goes before the base class is torn down, so a setter run by
        // `QdrSprite::destroy` finds no members to pass anything to.
        group = QdrDestroyUtil::destroy(group);
        QdrSprite::destroy();
    }

    void kill() override {
        QdrBasic::kill();
        // The local reference keeps the container alive through the call even if a member's own
        // `kill` leads to `destroy()` here, which clears `group`. `revive`, `update` and `draw`
        // hold it for the same reason.
        if (qdr::Ref<Group> g = group) {
            g->kill();
        }
    }

    void revive() override {
        QdrBasic::revive();
        if (qdr::Ref<Group> g = group) {
            g->revive();
        }
    }

    void update(double elapsed) override {
        // A member's update may drop the last outside reference to this sprite group; holding one
        // here keeps `moves` and `velocity` readable after the members have run.
        qdr::Ref<QdrTypedSpriteGroup> self = qdr::self(this);
        if (qdr::Ref<Group> g = group) {
            g->update(elapsed);
        }
        // Read after the members' step, so a change they make to `moves` or `velocity` counts in
        // this same step.
        if (moves && velocity) {
            updateMotion(elapsed);
        }
    }

    void draw() override {
        if (qdr::Ref<Group> g = group) {
            g->draw();
        }
    }

    // --- Members -------------------------------------------------------------------------------------

    // Applies the group's position, alpha, scroll factor and own cameras to the sprite, then adds it.
    virtual qdr::Ref<T> add(qdr::Ref<T> sprite) {
        // With no sprite or no group the argument comes back untouched, without any offset.
        if (!sprite || !group) {
            return sprite;
        }
        // The sprite's position is taken as relative to the group: with the group at (100, 50), a
        // sprite at (5, 5) ends at (105, 55). Membership is not tested first, so every call shifts
        // the sprite again.
        sprite->set_x(sprite->get_x() + get_x());
        sprite->set_y(sprite->get_y() + get_y());
        // Alpha is scaled rather than replaced: a sprite at 0.5 joining a group at 0.8 gets 0.4.
        // The scroll factor below is overwritten instead.
        sprite->set_alpha(sprite->get_alpha() * alpha);
        if (sprite->scrollFactor && scrollFactor) {
            sprite->scrollFactor->set(scrollFactor->get_x(), scrollFactor->get_y());
        }
        // Uses the stored list and not `get_cameras()`, so the sprite receives exactly what was
        // set on this group.
        sprite->set_cameras(_cameras);
        return group->add(sprite);
    }

    virtual qdr::Ref<T> recycle(const QdrClass* objectClass = nullptr, const Factory& objectFactory = nullptr,
                                bool force = false) {
        // Goes straight to the container, not through `add`, so this class applies no position,
        // alpha, scroll factor or cameras to the sprite it returns.
        return group ? group->recycle(objectClass, objectFactory, force) : nullptr;
    }

    // Takes the group's offset and cameras back off a member. Only members are moved: a sprite that is not
    // in the group keeps its place.
    virtual qdr::Ref<T> remove(const qdr::Ref<T>& sprite, bool splice = false) {
        // A sprite that is not a member still goes to the container, which decides the return
        // value, but its position and cameras are left alone.
        if (!sprite || !group || !isMember(sprite.get())) {
            return group ? group->remove(sprite, splice) : nullptr;
        }
        // Takes off the current position, not the one at joining, because members have moved along
        // since. A sprite added at (5, 5) to a group at (100, 50) stands at (115, 55) once the
        // group is at (110, 50), and gets (5, 5) back. Its alpha and scroll factor stay as the
        // group left them.
        sprite->set_x(sprite->get_x() - get_x());
        sprite->set_y(sprite->get_y() - get_y());
        sprite->set_cameras(nullptr);
        return group->remove(sprite, splice);
    }

    virtual qdr::Ref<T> replace(const qdr::Ref<T>& oldObject, qdr::Ref<T> newObject) {
        // The new object is put in as it is: unlike `add`, this shifts nothing, and the old object
        // keeps its world position.
        return group ? group->replace(oldObject, std::move(newObject)) : nullptr;
    }

    virtual void sort(const Comparator& function, std::int32_t order = -1) {
        if (group) {
            group->sort(function, order);
        }
    }

    virtual qdr::Ref<T> getFirstAvailable(const QdrClass* objectClass = nullptr, bool force = false) {
        return group ? group->getFirstAvailable(objectClass, force) : nullptr;
    }
    // Without a group this gives -1, as do the two counts below, so a caller can tell "no group"
    // from a count of 0.
    virtual std::int32_t getFirstNull() { return group ? group->getFirstNull() : -1; }
    virtual qdr::Ref<T> getFirstExisting() { return group ? group->getFirstExisting() : nullptr; }
    virtual qdr::Ref<T> getFirstAlive() { return group ? group->getFirstAlive() : nullptr; }
    virtual qdr::Ref<T> getFirstDead() { return group ? group->getFirstDead() : nullptr; }
    virtual std::int32_t countLiving() { return group ? group->countLiving() : -1; }
    virtual std::int32_t countDead() { return group ? group->countDead() : -1; }
    virtual qdr::Ref<T> getRandom(std::int32_t startIndex = 0, std::int32_t length_ = 0) {
        return group ? group->getRandom(startIndex, length_) : nullptr;
    }
    virtual QdrTypedGroupIterator<T> iterator(Filter filter = nullptr) {
        // An iterator over a null array has a limit of 0, so its `hasNext()` is false at once and
        // callers need no null check.
        return group ? group->iterator(std::move(filter)) : QdrTypedGroupIterator<T>(nullptr);
    }
    virtual void forEach(const Function& function, bool recurse = false) {
        if (group) {
            group->forEach(function, recurse);
        }
    }
    virtual void forEachAlive(const Function& function, bool recurse = false) {
        if (group) {
            group->forEachAlive(function, recurse);
        }
    }
    virtual void forEachDead(const Function& function, bool recurse = false) {
        if (group) {
            group->forEachDead(function, recurse);
        }
    }
    virtual void forEachExists(const Function& function, bool recurse = false) {
        if (group) {
            group->forEachExists(function, recurse);
        }
    }
    virtual void forEachOfType(const QdrClass* objectClass, const Function& function, bool recurse = false) {
        if (group) {
            group->forEachOfType(objectClass, function, recurse);
        }
    }
    virtual void clear() {
        if (group) {
            // Unlike `remove`, this takes no offset or cameras back off the members; they keep
            // their world positions.
            group->clear();
        }
    }

    // --- Passing on ----------------------------------------------------------------------------------

    // Calls the function on every non-null member in index order, existing or not.
    template <class V> void transformChildren(const Transform<V>& function, V value) {
        if (!group) {
            return;
        }
        // Holds the container for the whole loop, because the function may run code that destroys
        // this sprite group and clears `group`.
        qdr::Ref<Group> g = group;
        // The array and its size are fetched anew on each pass, since the function may add or
        // remove members or destroy the container. The loop ends when the array is gone or the
        // index reaches its current end.
        for (std::size_t i = 0; Members* m = g->get_members(); ++i) {
            if (i >= m->size()) {
                break;
            }
            // A counted copy, so the sprite outlives its slot if the function removes it.
            qdr::Ref<T> sprite = (*m)[i];
            if (sprite) {
                function(*sprite, value);
            }
        }
    }

    // Every function with its value on each existing member; nothing when values are missing.
    void multiTransformChildren(const std::vector<Transform<double>>& functions,
                                const std::vector<double>& values) {
        // Values pair with functions by index, so too few values would mean reading past the end;
        // surplus values are ignored.
        if (!group || values.size() < functions.size()) {
            return;
        }
        qdr::Ref<Group> g = group;
        for (std::size_t i = 0; Members* m = g->get_members(); ++i) {
            if (i >= m->size()) {
                break;
            }
            qdr::Ref<T> sprite = (*m)[i];
            // Stricter than `transformChildren`, which also reaches members that do not exist.
            if (!sprite || !sprite->get_exists()) {
                continue;
            }
            for (std::size_t k = 0; k < functions.size(); ++k) {
                functions[k](*sprite, values[k]);
            }
        }
    }

    // x, y and angle take a difference, so members keep their spacing and relative turn. Alpha
    // takes a factor, which keeps the ratios between members. The other transforms take the new
    // value itself and overwrite what the member had.
    static void xTransform(T& sprite, double dx) { sprite.set_x(sprite.get_x() + dx); }
    static void yTransform(T& sprite, double dy) { sprite.set_y(sprite.get_y() + dy); }
    static void angleTransform(T& sprite, double da) { sprite.set_angle(sprite.get_angle() + da); }
    static void alphaTransform(T& sprite, double factor) { sprite.set_alpha(sprite.get_alpha() * factor); }
    static void facingTransform(T& sprite, std::int32_t v) { sprite.set_facing(v); }
    static void flipXTransform(T& sprite, bool v) { sprite.set_flipX(v); }
    static void flipYTransform(T& sprite, bool v) { sprite.set_flipY(v); }
    static void movesTransform(T& sprite, bool v) { sprite.set_moves(v); }
    static void pixelPerfectTransform(T& sprite, bool v) { sprite.set_pixelPerfectRender(v); }
    static void gColorTransform(T& sprite, std::int32_t v) { sprite.set_color(v); }
    static void blendTransform(T& sprite, std::optional<platform::BlendMode> v) { sprite.set_blend(v); }
    static void immovableTransform(T& sprite, bool v) { sprite.set_immovable(v); }
    static void visibleTransform(T& sprite, bool v) { sprite.set_visible(v); }
    static void activeTransform(T& sprite, bool v) { sprite.set_active(v); }
    static void solidTransform(T& sprite, bool v) { sprite.set_solid(v); }
    static void aliveTransform(T& sprite, bool v) { sprite.set_alive(v); }
    static void existsTransform(T& sprite, bool v) { sprite.set_exists(v); }
    static void camerasTransform(T& sprite, QdrCameraList v) { sprite.set_cameras(std::move(v)); }
    // The point transforms copy coordinates into the member's own point and never share the
    // group's, whose callback would otherwise answer to changes made on a member.
    static void offsetTransform(T& sprite, QdrPoint* p) { copyPoint(sprite.offset, p); }
    static void originTransform(T& sprite, QdrPoint* p) { copyPoint(sprite.origin, p); }
    static void scaleTransform(T& sprite, QdrPoint* p) { copyPoint(sprite.scale, p); }
    static void scrollFactorTransform(T& sprite, QdrPoint* p) { copyPoint(sprite.scrollFactor, p); }

    // --- Position and setters ------------------------------------------------------------------------

    // Moves the existing members by the change, then stores the position without passing it on again.
    void setPosition(double x_ = 0, double y_ = 0) override {
        // Both differences are taken before anything is stored; afterwards `get_x()` and `get_y()`
        // would already give the new position.
        const double dx = x_ - get_x();
        const double dy = y_ - get_y();
        multiTransformChildren({&xTransform, &yTransform}, {dx, dy});
        // Without the flag `set_x` would move the members a second time: going from 10 to 15 would
        // shift them by 10 instead of 5.
        _skipTransformChildren = true;
        set_x(x_);
        set_y(y_);
        _skipTransformChildren = false;
    }

    void reset(double x_, double y_) override {
        // Comes before the move because `setPosition` passes over members that do not exist.
        revive();
        setPosition(x_, y_);
        // x travels as the transform's value and y by capture, since a transform carries only one
        // value.
        transformChildren<double>([y_](T& sprite, double x2) { sprite.reset(x2, y_); }, x_);
    }

    double set_x(double value) override {
        // Passed on before `x` is stored, because the shift is worked out from the old position:
        // 10 to 25 moves the members by 15. While the group does not exist, the new position is
        // stored and the members stay put.
        if (!_skipTransformChildren && exists && x != value) {
            transformChildren<double>(&xTransform, value - x);
        }
        x = value;
        return value;
    }

    double set_y(double value) override {
        if (!_skipTransformChildren && exists && y != value) {
            transformChildren<double>(&yTransform, value - y);
        }
        y = value;
        return value;
    }

    double set_angle(double value) override {
        // Going from 30 to 45 adds 15 to each member's own angle. Their positions are not turned
        // about the group.
        if (exists && angle != value) {
            transformChildren<double>(&angleTransform, value - angle);
        }
        angle = value;
        return value;
    }

    double set_alpha(double value) override {
        // Clamped before the comparison, so asking for 1.5 at full alpha counts as no change.
        value = std::clamp(value, 0.0, 1.0);
        if (exists && alpha != value) {
            // From 0.8 to 0.4 the factor is 0.5, which takes a member at 0.5 to 0.25. The other
            // branch avoids dividing by zero.
            transformChildren<double>(&alphaTransform, alpha > 0 ? value / alpha : 0);
        }
        alpha = value;
        return value;
    }

    std::int32_t set_facing(std::int32_t value) override {
        return storeAndPassOn(facing, value, &facingTransform);
    }

    bool set_flipX(bool value) override { return storeAndPassOn(flipX, value, &flipXTransform); }

    bool set_flipY(bool value) override { return storeAndPassOn(flipY, value, &flipYTransform); }

    bool set_moves(bool value) override { return storeAndPassOn(moves, value, &movesTransform); }

    bool set_immovable(bool value) override { return storeAndPassOn(immovable, value, &immovableTransform); }

    bool set_solid(bool value) override {
        // Compared through the getter and stored by the base setter, so `storeAndPassOn`, which
        // works on a field reference, is not used.
        if (exists && value != get_solid()) {
            transformChildren<bool>(&solidTransform, value);
        }
        return QdrObject::set_solid(value);
    }

    std::int32_t set_color(std::int32_t value) override {
        return storeAndPassOn(color, value, &gColorTransform);
    }

    std::optional<platform::BlendMode> set_blend(std::optional<platform::BlendMode> value) override {
        return storeAndPassOn(blend, value, &blendTransform);
    }

    bool set_pixelPerfectRender(bool value) override {
        // The stored value is optional: while unset, any value counts as a change and is passed
        // on, `false` included.
        if (exists && (!pixelPerfectRender || *pixelPerfectRender != value)) {
            transformChildren<bool>(&pixelPerfectTransform, value);
        }
        return QdrObject::set_pixelPerfectRender(value);
    }

    bool set_visible(bool value) override {
        if (exists && visible != value) {
            // Members take the group's value and their earlier one is not remembered: one hidden
            // on its own shows again when the group goes from hidden to visible.
            transformChildren<bool>(&visibleTransform, value);
        }
        return QdrBasic::set_visible(value);
    }

    bool set_active(bool value) override {
        if (exists && active != value) {
            transformChildren<bool>(&activeTransform, value);
        }
        return QdrBasic::set_active(value);
    }

    bool set_exists(bool value) override {
        // Not tied to `exists` like most setters: a group that does not exist must still pass on
        // the switch back to true. `set_alive` and `set_cameras` leave out that test too.
        if (exists != value) {
            transformChildren<bool>(&existsTransform, value);
        }
        return QdrBasic::set_exists(value);
    }

    bool set_alive(bool value) override {
        if (alive != value) {
            transformChildren<bool>(&aliveTransform, value);
        }
        return QdrBasic::set_alive(value);
    }

    QdrCameraList set_cameras(QdrCameraList value) override {
        if (get_cameras() != value) {
            transformChildren<QdrCameraList>(&camerasTransform, value);
        }
        return QdrBasic::set_cameras(std::move(value));
    }

    // A sprite group has no size of its own: setting one stores nothing.
    double set_width(double value) override { return value; }
    double set_height(double value) override { return value; }

    // The span of the members (existing or not); 0 when no member could be measured.
    double get_width() override {
        // Members at x 10 with width 20 and at x 50 with width 5 span 10 to 55, so the width is
        // 45.
        return span([](T& s) { return s.get_x(); }, [](T& s) { return s.get_width(); });
    }
    double get_height() override {
        return span([](T& s) { return s.get_y(); }, [](T& s) { return s.get_height(); });
    }

    // --- Tests over the members ----------------------------------------------------------------------

    bool isOnScreen(QdrCamera* camera = nullptr) override {
        // One member on screen is enough; hidden or non-existing members do not count.
        return anyShownMember([camera](T& s) { return s.isOnScreen(camera); });
    }

    bool overlapsPoint(QdrPoint& point, bool inScreenSpace = false, QdrCamera* camera = nullptr) override {
        return withSteadyPoint(point, [&](QdrPoint& p) {
            return anyShownMember([&](T& s) { return s.overlapsPoint(p, inScreenSpace, camera); });
        });
    }

    bool pixelsOverlapPoint(QdrPoint& point, std::int32_t mask = 0xFF, QdrCamera* camera = nullptr) override {
        return withSteadyPoint(point, [&](QdrPoint& p) {
            return anyShownMember([&](T& s) { return s.pixelsOverlapPoint(p, mask, camera); });
        });
    }

    std::optional<std::vector<qdr::Ref<QdrPoint>>> replaceColor(std::int32_t color_, std::int32_t newColor,
                                                                bool fetchPositions = false) override {
        std::vector<qdr::Ref<QdrPoint>> positions;
        // Colours are replaced in every non-null member whether or not positions are wanted. Found
        // positions are joined in member order, with nothing to tell which member they came from.
        transformChildren<std::int32_t>(
            [&](T& s, std::int32_t c) {
                std::optional<std::vector<qdr::Ref<QdrPoint>>> found =
                    s.replaceColor(c, newColor, fetchPositions);
                if (found) {
                    positions.insert(positions.end(), found->begin(), found->end());
                }
            },
            color_);
        if (!fetchPositions) {
            return std::nullopt;
        }
        return positions;
    }

    // A new sprite group at this position and size limit holding a clone of each member.
    qdr::Ref<QdrSprite> clone() override {
        qdr::Ref<QdrTypedSpriteGroup<T>> copy =
            qdr::make<QdrTypedSpriteGroup<T>>(get_x(), get_y(), get_maxSize());
        if (Members* m = get_members()) {
            for (std::size_t i = 0; i < m->size(); ++i) {
                qdr::Ref<T> sprite = (*m)[i];
                if (sprite) {
                    // Going through `add` applies the copy's own position, alpha, scroll factor
                    // and cameras to the clone. Empty slots are skipped, so indices may differ
                    // from the source. A member that is itself a sprite group is cloned with its
                    // members.
                    copy->add(qdr::refCast<T>(sprite->clone()));
                }
            }
        }
        return copy;
    }

    // --- Graphics: a sprite group draws nothing of its own -------------------------------------------

    QdrSprite& loadGraphicFromSprite(QdrSprite& /*source*/) override { return *this; }
    // The loaders return this object unchanged, so chained calls written for a plain sprite still
    // work.
    QdrSprite& loadGraphic(const QdrGraphicAsset& /*asset*/, bool /*animated*/ = false,
                           std::int32_t /*w*/ = 0, std::int32_t /*h*/ = 0, bool /*unique*/ = false,
                           const std::optional<std::string>& /*key*/ = std::nullopt) override {
        return *this;
    }
    QdrSprite& loadRotatedGraphic(const QdrGraphicAsset& /*asset*/, std::int32_t /*rotations*/ = 16,
                                  std::int32_t /*frame*/ = -1, bool /*antiAliasing*/ = false,
                                  bool /*autoBuffer*/ = false,
                                  const std::optional<std::string>& /*key*/ = std::nullopt) override {
        return *this;
    }
    QdrSprite& makeGraphic(std::int32_t /*w*/, std::int32_t /*h*/,
                           std::int32_t /*color*/ = static_cast<std::int32_t>(0xFFFFFFFFu),
                           bool /*unique*/ = false,
                           const std::optional<std::string>& /*key*/ = std::nullopt) override {
        return *this;
    }
    void resetHelpers() override {}
    void stamp(QdrSprite& /*brush*/, std::int32_t /*x*/ = 0, std::int32_t /*y*/ = 0) override {}
    void updateColorTransform() override {}
    void calcFrame(bool /*runOnCpp*/ = false) override {}
    qdr::Ref<platform::BitmapData> set_pixels(const qdr::Ref<platform::BitmapData>& pixels) override {
        return pixels;
    }
    qdr::Ref<QdrFrame> set_frame(const qdr::Ref<QdrFrame>& value) override { return value; }
    qdr::Ref<QdrFramesCollection> set_frames(const qdr::Ref<QdrFramesCollection>& value) override {
        return value;
    }

protected:
    // Run by the callback points, with `p` used only during the call. They do not test `exists`,
    // so non-existing members follow too.
    void offsetCallback(QdrPoint& p) { transformChildren<QdrPoint*>(&offsetTransform, &p); }
    void originCallback(QdrPoint& p) { transformChildren<QdrPoint*>(&originTransform, &p); }
    void scaleCallback(QdrPoint& p) { transformChildren<QdrPoint*>(&scaleTransform, &p); }
    void scrollFactorCallback(QdrPoint& p) { transformChildren<QdrPoint*>(&scrollFactorTransform, &p); }

private:
    static qdr::Ref<QdrPoint> callbackPoint(QdrCallbackPoint::Callback callback) {
        return qdr::make<QdrCallbackPoint>(std::move(callback));
    }

    static void copyPoint(const qdr::Ref<QdrPoint>& target, QdrPoint* source) {
        // A member that lacks the point is passed over.
        if (target && source) {
            target->set(source->get_x(), source->get_y());
        }
    }

    bool isMember(const T* sprite) {
        Members* m = get_members();
        // Compares addresses in a linear search. A null argument would match an empty slot, so
        // `remove` rules null out first.
        return m && std::any_of(m->begin(), m->end(),
                                [sprite](const qdr::Ref<T>& s) { return s.get() == sprite; });
    }

    // Stops at the first member that passes, so later members are not tested. It re-reads the
    // array on each pass because a test may change it.
    template <class Test> bool anyShownMember(const Test& test) {
        qdr::Ref<Group> g = group;
        for (std::size_t i = 0; g; ++i) {
            Members* m = g->get_members();
            if (!m || i >= m->size()) {
                break;
            }
            qdr::Ref<T> sprite = (*m)[i];
            if (sprite && sprite->get_exists() && sprite->get_visible() && test(*sprite)) {
                return true;
            }
        }
        return false;
    }

    // Each member's test would put a weak point back into the pool under the next member's test: the
    // members see a steady copy, and the caller's weak point goes back once, at the end.
    template <class Test> bool withSteadyPoint(QdrPoint& point, const Test& test) {
        // A point that is not weak will not be recycled by the tests, so it is used directly
        // without a copy.
        if (!point.get_weak()) {
            return test(point);
        }
        qdr::Ref<QdrPoint> copy = QdrPoint::get(point.get_x(), point.get_y());
        const bool hit = test(*copy);
        copy->put();
        point.putWeak();
        return hit;
    }

    template <class Pos, class Size> double span(const Pos& pos, const Size& size) {
        if (get_length() == 0) {
            return 0;
        }
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        // The length can be above 0 while every slot is empty. The bounds would then still be
        // infinite, and this flag makes the result 0 instead.
        bool measured = false;
        transformChildren<int>(
            [&](T& s, int) {
                low = std::min(low, pos(s));
                high = std::max(high, pos(s) + size(s));
                measured = true;
            },
            0);
        return measured ? high - low : 0;
    }

    // A stored property: a change while the group exists reaches every member as the new value.
    template <class V> V storeAndPassOn(V& field, V value, void (*transform)(T&, V)) {
        // The old value must still be in the field for the comparison, so storing comes last. `V`
        // is deduced from all three arguments, so field, value and transform must agree on the
        // exact type.
        if (exists && field != value) {
            transformChildren<V>(transform, value);
        }
        field = value;
        return value;
    }

    // True only inside `setPosition`; only `set_x` and `set_y` look at it.
    bool _skipTransformChildren = false;
};
