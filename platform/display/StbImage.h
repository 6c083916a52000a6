#pragma once

/* What StbImage.c gives the C++ sources beside the decoder itself: one set of declarations for both
 * languages. */

#ifdef __cplusplus
extern "C" {
#endif

/* Whether an allocation of the image decoder failed on this thread since the last call, which clears it. */
int qdrStbiTakeAllocationFailure(void);

/* For tests: the decoder's next `count` allocations on this thread succeed and every one after fails, as
 * they would with the memory exhausted; a negative `count` lets them all through again. */
void qdrStbiFailAllocationsAfter(long count);

#ifdef __cplusplus
}
#endif
