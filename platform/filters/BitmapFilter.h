#pragma once

#include "core/QdrRefCounted.h"

namespace platform {

// Base of the filters a display object accepts. The renderer draws no filter kind; the list is kept so
// callers read back what they set.
class BitmapFilter : public QdrRefCounted {};

} // namespace platform
