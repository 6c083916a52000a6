#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "physkit/callbacks/InteractionType.h"
#include "physkit/callbacks/PreFlag.h"

#include <cstdint>
#include <functional>

namespace physkit {

class Body;
class CbType;
class PreCallback;
class Space;

/// Decides, before two bodies touch, whether their contact is resolved. In a space it acts as the contact
/// filter for pairs where one body carries `cbType1` and the other `cbType2`; among matching listeners the
/// highest precedence answers (the earliest added on a tie). A handler that answers the same for a pair
/// every time is `pure`; the filter treats every handler as such, since Box2D asks once per new pair.
class PreListener : public QdrRefCounted {
public:
    using Handler = std::function<PreFlag(const PreCallback&)>;

    PreListener(InteractionType interactionType_, qdr::Ref<CbType> cbType1_, qdr::Ref<CbType> cbType2_,
                Handler handler_, std::int32_t precedence_ = 0, bool pure_ = true);
    ~PreListener() override;

    InteractionType get_interactionType() const noexcept { return _interactionType; }
    const qdr::Ref<CbType>& get_cbType1() const noexcept { return _cbType1; }
    const qdr::Ref<CbType>& get_cbType2() const noexcept { return _cbType2; }
    std::int32_t get_precedence() const noexcept { return _precedence; }
    bool get_pure() const noexcept { return _pure; }
    const Handler& get_handler() const noexcept { return _handler; }

    qdr::Ref<Space> get_space() const;
    // Joins `value` (leaving any other space), or no space when null.
    qdr::Ref<Space> set_space(const qdr::Ref<Space>& value);

    // Whether the pair (a, b) is one the listener hears of; `swapped` tells that a carries cbType2.
    bool matches(const Body& a, const Body& b, bool& swapped) const;

private:
    friend class Space;

    InteractionType _interactionType;
    qdr::Ref<CbType> _cbType1;
    qdr::Ref<CbType> _cbType2;
    Handler _handler;
    std::int32_t _precedence;
    bool _pure;
    Space* _space = nullptr;
};

} // namespace physkit
