/*
 * Compares two objects by the short name of their registered class; distinct objects match only
 * when both have a class.
 */
#include "engine/system/frontEnds/FrontEndUtil.h"

#include "core/QdrClass.h"

namespace qdr {

bool frontEndSameSimpleName(const QdrRefCounted& a, const QdrRefCounted& b) {
    if (&a == &b) {
        return true;
    }
    const QdrClass* ca = a.get_qdrClass();
    const QdrClass* cb = b.get_qdrClass();
    return ca && cb && ca->get_shortName() == cb->get_shortName();
}

} // namespace qdr
