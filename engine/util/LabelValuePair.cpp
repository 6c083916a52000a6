/*
 * Recycles pairs through one static pool: weak takes a pair out and fills it by way of create, put
 * hands it back, and destroy empties both members so a pooled pair keeps no old text.
 */
#include "engine/util/LabelValuePair.h"

#include "core/QdrClass.h"
#include "engine/system/QdrStaticSlot.h"

namespace {
QDR_BASE_SLOT QdrStaticSlot<QdrPool<qdr::LabelValuePair>> labelValuePairPool{
    "LabelValuePair::pool", [] { return QdrPool<qdr::LabelValuePair>(); },
    &QdrPool<qdr::LabelValuePair>::empty, QdrStaticRegistry::Kind::BASE};
} // namespace

namespace qdr {

QdrPool<LabelValuePair>& LabelValuePair::get_pool() {
    return labelValuePairPool.value;
}

Ref<LabelValuePair> LabelValuePair::weak(std::string label, Value value) {
    Ref<LabelValuePair> pair = get_pool().get();
    pair->create(std::move(label), std::move(value));
    return pair;
}

LabelValuePair& LabelValuePair::create(std::string labelText, Value valueData) {
    label = std::move(labelText);
    value = std::move(valueData);
    return *this;
}

void LabelValuePair::put() {
    get_pool().put(qdr::self<LabelValuePair>(this));
}

void LabelValuePair::destroy() {
    label.reset();
    // The monostate alternative marks an absent value, which stays distinct from false, 0 and an
    // empty string.
    value = std::monostate{};
}

const QdrClass* LabelValuePair::get_qdrClass() const {
    return QdrClass::of<LabelValuePair>();
}

} // namespace qdr
