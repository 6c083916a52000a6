/*
 * Keeps the class descriptors in one process-wide registry and answers lookups by name, property
 * and instance. Classes with a C++ type bring their own instance test, while named classes are
 * matched through an object's get_qdrClass() and the _super links. Descriptors are handed out
 * const, so their property tables and static values are mutable members changed through const
 * methods.
 */
#include "core/QdrClass.h"

#include "core/QdrNum.h"

#include <algorithm>
#include <deque>

namespace {

// Descriptors never move once registered: callers keep pointers to them.
std::deque<QdrClass>& registry() {
    static std::deque<QdrClass> classes;
    return classes;
}

} // namespace

std::string_view QdrClass::get_shortName() const noexcept {
    std::string_view n = _name;
    auto dot = n.rfind('.');
    // For "quadrillo.math.QdrPoint" the last dot is at 14, so the view starts at 15 and gives
    // "QdrPoint". It points into _name and copies nothing.
    return dot == std::string_view::npos ? n : n.substr(dot + 1);
}

const QdrClass* QdrClass::find(std::string_view dottedName) {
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

qdr::Ref<QdrRefCounted> QdrClass::createInstance(const Args& args) const {
    // The creator is given this descriptor, so one creator can serve many classes; without a
    // creator the arguments are ignored.
    if (_creator) {
        return _creator(*this, args);
    }
    return _factory ? _factory() : nullptr;
}

const QdrClass& QdrClass::addProperty(Property property) const {
    for (Property& p : _properties) {
        if (p.name == property.name) {
            // Assigned in place, so pointers from earlier lookups stay valid and see the new
            // accessors, and the property keeps its position.
            p = std::move(property);
            return *this;
        }
    }
    _properties.push_back(std::move(property));
    return *this;
}

const QdrClass::Property* QdrClass::findOwnProperty(std::string_view name) const {
    for (const Property& p : _properties) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

const QdrClass::Property* QdrClass::findProperty(const QdrRefCounted& obj, std::string_view name) {
    if (const QdrClass* own = obj.get_qdrClass()) {
        if (const Property* p = own->findOwnProperty(name)) {
            return p;
        }
    }
    std::deque<QdrClass>& classes = registry();
    // When two classes the object belongs to both have the name, the later registered one wins.
    for (auto it = classes.rbegin(); it != classes.rend(); ++it) {
        if (it->_properties.empty()) {
            continue;
        }
        // The name is checked first, so the instance test runs only for classes that have such a
        // property.
        if (const Property* p = it->findOwnProperty(name); p && it->isInstance(&obj)) {
            return p;
        }
    }
    return nullptr;
}

std::vector<std::string> QdrClass::propertyNames(const QdrRefCounted& obj) {
    std::vector<std::string> out;
    for (const QdrClass& c : registry()) {
        if (c._properties.empty() || !c.isInstance(&obj)) {
            continue;
        }
        for (const Property& p : c._properties) {
            // Names come in registration order, the oldest class first, and a repeated name keeps
            // its first place.
            if (std::find(out.begin(), out.end(), p.name) == out.end()) {
                out.push_back(p.name);
            }
        }
    }
    return out;
}

bool QdrClass::isInstance(const QdrRefCounted* obj) const {
    if (!obj) {
        return false;
    }
    if (_isInstance) {
        return _isInstance(*obj);
    }
    // With C extending B and B extending A, an object of class C is found in A after the steps C,
    // B, A.
    for (const QdrClass* c = obj->get_qdrClass(); c; c = c->_super) {
        if (c == this) {
            return true;
        }
    }
    return false;
}

std::optional<QdrClass::Value> QdrClass::getStatic(std::string_view name) const {
    // Only this class's own statics are searched, not those of _super.
    auto it = _statics.find(std::string(name));
    if (it == _statics.end()) {
        return std::nullopt;
    }
    return it->second;
}

bool QdrClass::setStatic(std::string_view name, Value value) const {
    auto it = _statics.find(std::string(name));
    if (it == _statics.end()) {
        return false;
    }
    it->second = std::move(value);
    return true;
}

std::vector<std::string> QdrClass::get_staticNames() const {
    std::vector<std::string> out;
    for (const auto& entry : _statics) {
        out.push_back(entry.first);
    }
    return out;
}

const QdrClass::Value* QdrClass::arg(const Args& args, std::size_t index) {
    // For the arguments {null, 5}, index 0 and index 2 both give nullptr, and index 1 points at
    // the 5.
    if (index >= args.size() || std::holds_alternative<std::monostate>(args[index])) {
        return nullptr;
    }
    return &args[index];
}

int QdrClass::toInt32Arg(double d) {
    return qdr::toInt32(d);
}

const QdrClass& QdrClass::defineNamed(std::string name, const QdrClass* base, Creator creator,
                                      std::map<std::string, Value> statics, Factory factory) {
    // For a name already registered, the base, creator, statics and factory passed in are dropped.
    if (const QdrClass* existing = find(name)) {
        return *existing;
    }
    // The empty instance test makes isInstance() follow the _super links instead.
    QdrClass& c = registry().emplace_back(std::move(name), std::move(factory), InstanceTest{});
    c._super = base;
    c._creator = std::move(creator);
    c._statics = std::move(statics);
    return c;
}
