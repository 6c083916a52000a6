/* The image decoder and the PNG writer, compiled with the project instead of linked from the system
 * library: the sanitizer build then instruments them too. Allocations are zeroed, so a damaged file whose
 * scans leave parts of a picture unwritten still decodes to the same pixels every time (the stack is
 * zeroed too, see platform/CMakeLists.txt). */
#include <stdlib.h>

#include <string.h>

/* Grown buffers (the inflated PNG data) are zeroed past their old end too. */
static void* qdrStbiReallocSized(void* p, size_t oldSize, size_t newSize) {
    unsigned char* q = (unsigned char*)realloc(p, newSize);
    if (q && newSize > oldSize) {
        memset(q + oldSize, 0, newSize - oldSize);
    }
    return q;
}

#define STBI_MALLOC(size) calloc(1, size)
#define STBI_REALLOC(p, size) realloc(p, size)
#define STBI_REALLOC_SIZED(p, oldSize, newSize) qdrStbiReallocSized(p, oldSize, newSize)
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
