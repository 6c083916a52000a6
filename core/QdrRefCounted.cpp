/*
 * Ends an object's life at count zero, unless an open release scope retains it and releases it
 * later.
 */
#include "core/QdrRefCounted.h"

#include "core/Error.h"
#include "core/QdrReleaseScope.h"
#include "core/Ref.h"

void QdrRefCounted::deleteUnreferenced() const noexcept {
    if (!QdrReleaseScope::park(this)) {
        delete this;
    }
}

void qdr::detail::throwSelfOfUnheld() {
    throw qdr::Error("qdr::self on an object no Ref holds (in its constructor or destructor)");
}
