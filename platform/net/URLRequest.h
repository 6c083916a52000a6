#pragma once

#include "core/QdrRefCounted.h"

#include <string>

namespace platform {

/// The address of something to load or open.
class URLRequest : public QdrRefCounted {
public:
    URLRequest() = default;
    explicit URLRequest(std::string url_) : url(std::move(url_)) {}

    std::string url;
};

} // namespace platform
