#pragma once

#include "core/Ref.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/helpers/QdrOptional.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

// The value a range holder shows in its text form: numbers as numbers (so the debug text rounds them),
// an absent value as null, objects through their own text form, and other values that are integers
// underneath (colours) as integers.
template <class T> qdr::LabelValuePair::Value qdrDebugValue(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return v;
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<double>(v);
    } else if constexpr (std::is_integral_v<T>) {
        return static_cast<std::int32_t>(v);
    } else if constexpr (std::is_convertible_v<T, std::string>) {
        return std::string(v);
    } else if constexpr (requires { v->toString(); }) {
        if (!v) {
            return std::monostate();
        }
        return v->toString();
    } else if constexpr (requires { v.toString(); }) {
        return v.toString();
    } else {
        static_assert(std::is_convertible_v<T, std::int32_t>, "no text form for this range value");
        return static_cast<std::int32_t>(v);
    }
}

template <class T> qdr::LabelValuePair::Value qdrDebugValue(const std::optional<T>& v) {
    if (!v) {
        return std::monostate();
    }
    return qdrDebugValue(*v);
}
