#pragma once

#include "core/QdrRefCounted.h"

#include <cstdint>

class QdrKeyManagerBase;

/// Answers, for one fixed state, whether a key is in that state.
class QdrBaseKeyList : public QdrRefCounted {
public:
    QdrBaseKeyList() = default;
    void construct(std::int32_t status_, QdrKeyManagerBase* keyManager_) {
        status = status_;
        keyManager = keyManager_;
    }

    std::int32_t status = 0;
    // The owning manager (an observer: the manager owns its lists).
    QdrKeyManagerBase* keyManager = nullptr;

    virtual bool check(std::int32_t code) const;
    virtual bool get_ANY() const;
};
