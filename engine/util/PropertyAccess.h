#pragma once

#include "core/QdrClass.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qdr {

/// Reading and writing properties of "any value" by name: records of named values (QdrRecord) by their
/// fields, engine objects through their classes' property tables (so writes go through the real setters).
class PropertyAccess {
public:
    using Value = QdrClass::Value;

    PropertyAccess() = delete;

    // True for an object (a record or any engine object) and a text; false for null, numbers and booleans.
    static bool isObject(const Value& value);
    // A record's field names in order; an engine object's property names; empty for anything else.
    static std::vector<std::string> fields(const Value& value);
    // The named property's value; null when the object is null or has no such member.
    static Value getProperty(const Value& object, std::string_view name);
    // Writes the named property. A record gets the field (added when absent); an engine object without
    // that property, or with a read-only one, raises an error naming the field; null is ignored.
    static void setProperty(const Value& object, std::string_view name, const Value& value);
    // The value as a number: numbers as they are, booleans as 0 or 1, a text by its numeric reading
    // (NaN when it is not one), anything else NaN.
    static double toNumber(const Value& value);

    // Adds a numeric property to T's table (T must be registered): the getter and setter see a T.
    template <class T>
    static void addNumber(std::string name, std::function<double(T&)> get,
                          std::function<void(T&, double)> set = nullptr) {
        const QdrClass* cls = QdrClass::of<T>();
        if (!cls) {
            return;
        }
        QdrClass::Property p;
        p.name = std::move(name);
        p.get = [get](QdrRefCounted& o) -> Value { return get(static_cast<T&>(o)); };
        if (set) {
            p.set = [set](QdrRefCounted& o, const Value& v) { set(static_cast<T&>(o), toNumber(v)); };
        }
        cls->addProperty(std::move(p));
    }
};

} // namespace qdr
