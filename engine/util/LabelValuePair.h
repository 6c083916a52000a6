#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/util/IQdrDestroyable.h"
#include "engine/util/QdrPool.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

class QdrClass;

namespace qdr {

/// A pooled (label, value) record: classes that show themselves as text build a list of these and hand it
/// to QdrStringUtil::getDebugString, which puts them back. Objects go in as their own text form.
class LabelValuePair : public QdrRefCounted, public IQdrDestroyable {
public:
    using Value = std::variant<std::monostate, bool, std::int32_t, double, std::string>;

    // A pair from the pool (a free one or a new one), filled in.
    static Ref<LabelValuePair> weak(std::string label, Value value);
    static QdrPool<LabelValuePair>& get_pool();

    void construct() {}
    LabelValuePair& create(std::string labelText, Value valueData);
    // Back to the pool, which destroys it on the way in; a pair already there is not added twice.
    virtual void put();
    // Label and value become absent.
    void destroy() override;

    const QdrClass* get_qdrClass() const override;

    std::optional<std::string> label;
    Value value;
};

} // namespace qdr
