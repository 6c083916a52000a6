#pragma once

#include "core/QdrRefCounted.h"

#include <string>
#include <vector>

class QdrClass;

namespace qdr {

/// A class, the names of its variables to show and further classes, for a tracker window.
class TrackerProfile : public QdrRefCounted {
public:
    TrackerProfile() = default;
    void construct(const QdrClass* objectClass_ = nullptr, std::vector<std::string> variables_ = {},
                   std::vector<const QdrClass*> extensions_ = {}) {
        objectClass = objectClass_;
        variables = std::move(variables_);
        extensions = std::move(extensions_);
    }
    const QdrClass* get_qdrClass() const override;

    // "(variables: [a,b] | extensions: [...])".
    std::string toString() const;

    const QdrClass* objectClass = nullptr;
    std::vector<std::string> variables;
    std::vector<const QdrClass*> extensions;
};

} // namespace qdr
