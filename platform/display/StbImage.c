/* The image decoder and the PNG writer, compiled with the project instead of linked from the system
 * library: the sanitizer build then instruments them too. Allocations are zeroed, so a damaged file whose
 * scans leave parts of a picture unwritten still decodes to the same pixels every time (the stack is
 * zeroed too, see platform/CMakeLists.txt). The inflated PNG data is the exception: its buffer grows
 * without clearing, because the inflater writes every byte it counts and the PNG reader reads no byte past
 * that count (too few is an error), so the cleared tail was never read and only cost a pass over it.
 */
#include <stdlib.h>

#define STBI_MALLOC(size) calloc(1, size)
#define STBI_REALLOC(p, size) realloc(p, size)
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
