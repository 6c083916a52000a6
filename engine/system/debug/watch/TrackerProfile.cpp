/*
 * Turns a tracker profile into debug text: both lists are first flattened to bracketed strings,
 * then passed as labelled pairs to the shared debug formatter.
 */
#include "engine/system/debug/watch/TrackerProfile.h"

#include "core/QdrClass.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrStringUtil.h"

namespace {

// An array in its standard text form: the elements joined by "," inside brackets.
template <class T, class F> std::string arrayText(const std::vector<T>& list, F&& text) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The comma goes before each element but the first, so an empty list gives "[]" with no
        // special case.
        if (i > 0) {
            out += ",";
        }
        out += text(list[i]);
    }
    return out + "]";
}

} // namespace

namespace qdr {

const QdrClass* TrackerProfile::get_qdrClass() const {
    return QdrClass::of<TrackerProfile>();
}

std::string TrackerProfile::toString() const {
    const std::string vars = arrayText(variables, [](const std::string& s) { return s; });
    // A null class is written as "null" instead of being dereferenced. objectClass has no part in
    // the text.
    const std::string exts =
        arrayText(extensions, [](const QdrClass* c) { return c ? c->get_name() : std::string("null"); });
    return QdrStringUtil::getDebugString(
        {LabelValuePair::weak("variables", vars), LabelValuePair::weak("extensions", exts)});
}

} // namespace qdr
