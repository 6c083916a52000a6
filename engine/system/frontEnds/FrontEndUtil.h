#pragma once

#include "core/QdrRefCounted.h"

namespace qdr {
// True when both objects' registered classes have the same simple name (the part after the last dot).
// An object of an unregistered class matches only itself.
bool frontEndSameSimpleName(const QdrRefCounted& a, const QdrRefCounted& b);
} // namespace qdr
