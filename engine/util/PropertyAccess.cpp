/*
 * Resolves a property by what the variant holds: a QdrRecord answers from its own fields, and
 * another object through the property table that QdrClass finds for it. Records are tried first
 * because they are reference-counted objects too and would otherwise go to the table lookup. A
 * missing name reads as an empty Value, while a write without a usable setter throws.
 */
#include "engine/util/PropertyAccess.h"

#include "engine/util/QdrError.h"
#include "engine/util/QdrRecord.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Gives null for a non-reference alternative, for an empty Ref and for an object of another class,
// so callers need just one test.
QdrRecord* asRecord(const qdr::PropertyAccess::Value& v) {
    if (const auto* r = std::get_if<qdr::Ref<QdrRefCounted>>(&v)) {
        return dynamic_cast<QdrRecord*>(r->get());
    }
    return nullptr;
}

QdrRefCounted* asObject(const qdr::PropertyAccess::Value& v) {
    if (const auto* r = std::get_if<qdr::Ref<QdrRefCounted>>(&v)) {
        return r->get();
    }
    return nullptr;
}

} // namespace

namespace qdr {

bool PropertyAccess::isObject(const Value& value) {
    return asObject(value) != nullptr || std::holds_alternative<std::string>(value);
}

std::vector<std::string> PropertyAccess::fields(const Value& value) {
    std::vector<std::string> out;
    if (const QdrRecord* r = asRecord(value)) {
        for (const QdrRecord::Field& f : r->get_fields()) {
            out.push_back(f.first);
        }
    } else if (QdrRefCounted* o = asObject(value)) {
        out = QdrClass::propertyNames(*o);
    }
    return out;
}

PropertyAccess::Value PropertyAccess::getProperty(const Value& object, std::string_view name) {
    if (const QdrRecord* r = asRecord(object)) {
        const Value* v = r->get(name);
        return v ? *v : Value{};
    }
    if (QdrRefCounted* o = asObject(object)) {
        // A property without a getter is treated like a missing one and reads as null.
        if (const QdrClass::Property* p = QdrClass::findProperty(*o, name); p && p->get) {
            return p->get(*o);
        }
    }
    return Value{};
}

void PropertyAccess::setProperty(const Value& object, std::string_view name, const Value& value) {
    if (QdrRecord* r = asRecord(object)) {
        r->set(name, value);
        return;
    }
    QdrRefCounted* o = asObject(object);
    if (!o) {
        return;
    }
    const QdrClass::Property* p = QdrClass::findProperty(*o, name);
    if (!p || !p->set) {
        throw QdrError("Cannot set property \"" + std::string(name) + "\" of this object.");
    }
    p->set(*o, value);
}

double PropertyAccess::toNumber(const Value& value) {
    if (const double* d = std::get_if<double>(&value)) {
        return *d;
    }
    if (const int* i = std::get_if<int>(&value)) {
        return *i;
    }
    if (const bool* b = std::get_if<bool>(&value)) {
        return *b ? 1.0 : 0.0;
    }
    if (const std::string* s = std::get_if<std::string>(&value)) {
        // from_chars does not skip leading whitespace, so both ends are trimmed here. The cast to
        // unsigned char is needed because isspace is undefined for negative char values.
        std::string_view t = *s;
        while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) {
            t.remove_prefix(1);
        }
        while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) {
            t.remove_suffix(1);
        }
        // Blank text counts as 0 and must be caught here, since from_chars would reject it and the
        // result would be NaN.
        if (t.empty()) {
            return 0;
        }
        double out = 0;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        // The whole text has to be consumed: " 12.5 " gives 12.5, but "12px" stops at the p and
        // falls through to NaN.
        if (ec == std::errc() && end == t.data() + t.size()) {
            return out;
        }
    }
    return std::numeric_limits<double>::quiet_NaN();
}

} // namespace qdr
