#pragma once

#include <stdexcept>

namespace qdr {

/// The root of every error the program raises: the platform's family (`platform::Error` is this class)
/// and the physics kit's, which sits beside the platform and cannot include it. A caller that wants them
/// all catches this one type.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace qdr
