#pragma once

#include "platform/display/StbImage.h"

// While alive, the image decoder's allocations on this thread fail after the first `succeeding`, as they
// would with the memory exhausted; they all go through again at its end.
class FailingDecoderAllocations {
public:
    explicit FailingDecoderAllocations(long succeeding) { qdrStbiFailAllocationsAfter(succeeding); }
    ~FailingDecoderAllocations() { qdrStbiFailAllocationsAfter(-1); }
    FailingDecoderAllocations(const FailingDecoderAllocations&) = delete;
    FailingDecoderAllocations& operator=(const FailingDecoderAllocations&) = delete;
};
