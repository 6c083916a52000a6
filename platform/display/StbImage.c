/* The image decoder and the PNG writer, compiled with the project instead of linked from the system
 * library: the sanitizer build then instruments them too. Allocations are zeroed, so a damaged file whose
 * scans leave parts of a picture unwritten still decodes to the same pixels every time (the stack is
 * zeroed too, see platform/CMakeLists.txt). The inflated PNG data is the exception: its buffer grows
 * without clearing, because the inflater writes every byte it counts and the PNG reader reads no byte past
 * that count (too few is an error), so the cleared tail was never read and only cost a pass over it.
 * The decoder's allocations are counted per thread: some of its paths report a failed one as bad data
 * (or not at all), so the codec asks here whether memory ran out.
 */
#include "platform/display/StbImage.h"

#include <stdlib.h>

static _Thread_local int allocationFailed;
static _Thread_local long allocationsLeft = -1;

/* False, with the failure recorded, when the next allocation is to fail (the tests' exhaustion). */
static int mayAllocate(void) {
    if (allocationsLeft == 0) {
        allocationFailed = 1;
        return 0;
    }
    if (allocationsLeft > 0) {
        --allocationsLeft;
    }
    return 1;
}

static void* noted(void* p) {
    if (!p) {
        allocationFailed = 1;
    }
    return p;
}

static void* decoderAllocate(size_t size) {
    return mayAllocate() ? noted(calloc(1, size)) : NULL;
}

static void* decoderReallocate(void* p, size_t size) {
    return mayAllocate() ? noted(realloc(p, size)) : NULL;
}

int qdrStbiTakeAllocationFailure(void) {
    const int failed = allocationFailed;
    allocationFailed = 0;
    return failed;
}

void qdrStbiFailAllocationsAfter(long count) {
    allocationsLeft = count < 0 ? -1 : count;
}

#define STBI_MALLOC(size) decoderAllocate(size)
#define STBI_REALLOC(p, size) decoderReallocate(p, size)
#define STBI_FREE(p) free(p)
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#define STBIW_MALLOC(size) calloc(1, size)
#define STBIW_REALLOC(p, size) realloc(p, size)
#define STBIW_FREE(p) free(p)
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
