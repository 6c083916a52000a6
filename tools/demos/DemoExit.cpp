/*
 * Pins the libraries already loaded in the process, then quits SDL with them still mapped.
 */
#include "tools/demos/DemoExit.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

void DemoExit::keepLibrariesLoaded() {
    // Names first, loads after: dlopen is not called from inside the loader's iteration.
    std::vector<std::string> loaded;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            }
            return 0;
        },
        &loaded);
    for (const std::string& name : loaded) {
        // RTLD_NOLOAD yields a handle only for a library already present, and RTLD_NODELETE marks
        // it to stay, so closing the handle drops just the extra reference.
        if (void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) {
            dlclose(handle);
        }
    }
}

void DemoExit::quitSdl() {
    keepLibrariesLoaded();
    SDL_Quit();
}
