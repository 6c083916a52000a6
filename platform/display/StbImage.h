#pragma once

/* What StbImage.c gives the C++ sources beside the decoder itself: one set of declarations for both
 * languages. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Names the storage the next decode on this thread may write its output into and the size of the PNG
 * reader's first inflate buffer; nulls and zeros clear. With `hugePages` non-zero that inflate buffer asks
 * for huge pages (qdrAdviseHugePages). */
void qdrStbiDecodeInto(void* target, size_t bytes, size_t inflateBytes, int hugePages);

/* Asks for transparent huge pages for the whole 2 MiB pages inside a buffer not yet touched; nothing where
 * the system has no such advice. */
void qdrAdviseHugePages(void* p, size_t bytes);

/* Asks that the whole 2 MiB pages inside the range get no huge pages from now on, undoing the advice above
 * (pages already huge stay so until they are split or freed). */
void qdrAdviseNoHugePages(void* p, size_t bytes);

#ifdef __cplusplus
}
#endif
