/* The image decoder and the PNG writer, compiled with the project instead of linked from the system
 * library: the sanitizer build then instruments them too. Allocations are zeroed, so a damaged file whose
 * scans leave parts of a picture unwritten still decodes to the same pixels every time (the stack is
 * zeroed too, see platform/CMakeLists.txt). The inflated PNG data is the exception: its buffer grows
 * without clearing, because the inflater writes every byte it counts and the PNG reader reads no byte past
 * that count (too few is an error), so the cleared tail was never read and only cost a pass over it.
 *
 * A decode may also go straight into its caller's final storage (qdrStbiDecodeInto, from ImageCodec): the
 * first allocation of exactly that size, or one byte more (how the PNG and JPEG readers size their output),
 * is served from it uncleared, since the readers write every pixel of a picture they return. The decoder
 * neither frees nor resizes it; if it served as scratch space instead, the caller sees another output
 * pointer and copies. The caller may also name the size of the PNG reader's first inflate buffer, which
 * for the reason above is then left uncleared too. Per thread, so decodes may run in parallel.
 *
 * Where the caller asks, that inflate buffer asks for transparent huge pages: its first touch then takes
 * one fault per 2 MiB instead of one per 4 KiB page, most of a cold decode's time here. Whether to ask is
 * the program's choice (it holds pages of 2 MiB where a few KiB are used), so nothing here asks unbidden. */
#include "platform/display/StbImage.h"

#include <stdint.h>
#include <stdlib.h>

#include <string.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__linux__) && defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
static void qdrAdviseWholeHugePages(void* p, size_t bytes, int advice) {
    const uintptr_t huge = (uintptr_t)2 << 20;
    const uintptr_t begin = ((uintptr_t)p + huge - 1) & ~(huge - 1);
    const uintptr_t end = ((uintptr_t)p + bytes) & ~(huge - 1);
    if (p && end > begin) {
        (void)madvise((void*)begin, end - begin, advice);
    }
}

void qdrAdviseHugePages(void* p, size_t bytes) {
    qdrAdviseWholeHugePages(p, bytes, MADV_HUGEPAGE);
}

void qdrAdviseNoHugePages(void* p, size_t bytes) {
    qdrAdviseWholeHugePages(p, bytes, MADV_NOHUGEPAGE);
}
#else
void qdrAdviseHugePages(void* p, size_t bytes) {
    (void)p;
    (void)bytes;
}

void qdrAdviseNoHugePages(void* p, size_t bytes) {
    (void)p;
    (void)bytes;
}
#endif

static _Thread_local unsigned char* qdrTarget;
static _Thread_local size_t qdrTargetBytes;
static _Thread_local unsigned char* qdrHanded;
static _Thread_local size_t qdrInflateBytes;
static _Thread_local int qdrHugePages;

void qdrStbiDecodeInto(void* target, size_t bytes, size_t inflateBytes, int hugePages) {
    qdrTarget = (unsigned char*)target;
    qdrTargetBytes = bytes;
    qdrHanded = NULL;
    qdrInflateBytes = inflateBytes;
    qdrHugePages = hugePages;
}

static int qdrLent(const void* p) {
    return p && p == qdrHanded;
}

static void* qdrStbiMalloc(size_t size) {
    if (qdrTarget && (size == qdrTargetBytes || size == qdrTargetBytes + 1)) {
        qdrHanded = qdrTarget;
        qdrTarget = NULL;
        return qdrHanded;
    }
    if (qdrInflateBytes && size == qdrInflateBytes) {
        qdrInflateBytes = 0;
        void* p = malloc(size);
        if (qdrHugePages) {
            qdrAdviseHugePages(p, size);
        }
        return p;
    }
    return calloc(1, size);
}

static void qdrStbiFree(void* p) {
    if (qdrLent(p)) {
        return;
    }
    free(p);
}

static void* qdrStbiRealloc(void* p, size_t oldBytes, size_t bytes) {
    if (qdrLent(p)) {
        void* q = malloc(bytes);
        if (q) {
            memcpy(q, p, oldBytes < bytes ? oldBytes : bytes);
        }
        return q;
    }
    return realloc(p, bytes);
}

#define STBI_MALLOC(size) qdrStbiMalloc(size)
#define STBI_REALLOC_SIZED(p, oldBytes, bytes) qdrStbiRealloc(p, oldBytes, bytes)
#define STBI_FREE(p) qdrStbiFree(p)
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
