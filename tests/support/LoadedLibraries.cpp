/*
 * Walks the shared objects loaded at the time of the call and reopens the named ones with a flag
 * that forbids unloading.
 */
#include "tests/support/LoadedLibraries.h"

#include <dlfcn.h>
#include <link.h>

#include <cstddef>

namespace testsupport {

void pinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0]) {
                // RTLD_NOLOAD keeps this from loading anything new.
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

} // namespace testsupport
