/*
 * Holds the process-wide list of class descriptors that look-ups scan in registration order.
 */
#include "platform/core/QdrClass.h"

#include <deque>

namespace {

// Descriptors never move once registered: callers keep pointers to them.
std::deque<QdrClass>& registry() {
    // A deque's emplace_back leaves references to existing elements valid, which a vector's would
    // not.
    static std::deque<QdrClass> classes;
    return classes;
}

} // namespace

std::string_view QdrClass::get_shortName() const noexcept {
    // The result is a view into _name: "quadrillo.math.QdrPoint" gives "QdrPoint", a name without
    // dots comes back whole.
    std::string_view n = _name;
    auto dot = n.rfind('.');
    return dot == std::string_view::npos ? n : n.substr(dot + 1);
}

const QdrClass* QdrClass::find(std::string_view dottedName) {
    // Names are not checked for duplicates; the first registered wins.
    for (const QdrClass& c : registry()) {
        if (c._name == dottedName) {
            return &c;
        }
    }
    return nullptr;
}

std::vector<const QdrClass*> QdrClass::all() {
    std::vector<const QdrClass*> out;
    for (const QdrClass& c : registry()) {
        out.push_back(&c);
    }
    return out;
}

const QdrClass& QdrClass::add(std::string name, Factory factory, InstanceTest isInstance) {
    return registry().emplace_back(std::move(name), std::move(factory), std::move(isInstance));
}
