#include "core/QdrRefCounted.h"

void QdrRefCounted::deleteUnreferenced() const noexcept {
    delete this;
}
