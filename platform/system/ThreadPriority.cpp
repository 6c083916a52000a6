#include "platform/system/ThreadPriority.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

#if defined(__linux__)
constexpr int kLowest = 19;

// On Linux a process id of a thread names that thread alone.
id_t currentThread() {
    return static_cast<id_t>(gettid());
}
#endif

} // namespace

void ThreadPriority::lowerCurrent() {
#if defined(__linux__)
    (void)setpriority(PRIO_PROCESS, currentThread(), kLowest);
#endif
}

int ThreadPriority::currentNice() {
#if defined(__linux__)
    return getpriority(PRIO_PROCESS, currentThread());
#else
    return 0;
#endif
}

} // namespace platform
