#include "core/QdrRefCounted.h"

#include "core/QdrReleaseScope.h"

void QdrRefCounted::deleteUnreferenced() const noexcept {
    if (!QdrReleaseScope::park(this)) {
        delete this;
    }
}
