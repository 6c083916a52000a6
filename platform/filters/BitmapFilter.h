#pragma once

#include "core/QdrRefCounted.h"

namespace platform {

/// Base of the filters a display object accepts. The renderer draws shader filters (ShaderFilter) and
/// passes over other kinds; the list is kept as set.
class BitmapFilter : public QdrRefCounted {};

} // namespace platform
