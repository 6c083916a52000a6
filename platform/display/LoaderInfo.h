#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"

namespace platform {

/// What a clip knows of how it was loaded. The root clip was loaded by nothing: start-up gives it one made
/// with no loader, and nothing reads more of it.
class LoaderInfo : public QdrRefCounted {
public:
    // A new info with no loader behind it.
    static qdr::Ref<LoaderInfo> create() { return qdr::make<LoaderInfo>(); }
};

} // namespace platform
