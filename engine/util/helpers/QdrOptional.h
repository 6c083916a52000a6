#pragma once

#include "core/Ref.h"

#include <optional>

/// How the range holders store a value that may be absent: an engine object is a Ref (null is absent and
/// equality is identity); any other value is a std::optional (absent is distinct from every value, zero
/// included).
template <class T> struct QdrOptionalTraits { using type = std::optional<T>; };

/// An engine object's absent value is a null Ref.
template <class U> struct QdrOptionalTraits<qdr::Ref<U>> { using type = qdr::Ref<U>; };

template <class T> using QdrOptional = typename QdrOptionalTraits<T>::type;
