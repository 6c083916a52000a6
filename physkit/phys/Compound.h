#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "physkit/util/KitList.h"

namespace physkit {

class Body;
class Space;

/// A named group of bodies. Grouping only: joining a compound moves no body in or out of a space.
class Compound : public QdrRefCounted {
public:
    Compound();
    ~Compound() override;
    Compound(const Compound&) = delete;
    Compound& operator=(const Compound&) = delete;

    KitList<Body>& get_bodies() noexcept { return _bodies; }

    qdr::Ref<Space> get_space() const;
    qdr::Ref<Space> set_space(const qdr::Ref<Space>& value);

private:
    friend class Space;

    KitList<Body> _bodies;
    Space* _space = nullptr;
};

} // namespace physkit
