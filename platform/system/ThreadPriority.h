#pragma once

namespace platform {

// Lets a helper thread give way to the main thread. At start-up the main thread opens the window and its
// GL context, the longest part of the start; the work beside it (decoding pictures, readying memory) has
// time to spare until the uploads, so it takes what processor time the main thread leaves. Where the
// system schedules each session as a group (Linux's autogroup), this weighs the helpers against the
// program's own threads only.
class ThreadPriority {
public:
    // The calling thread to the lowest priority (nice 19 on Linux, for this thread alone); elsewhere
    // nothing.
    static void lowerCurrent();
    // The calling thread's nice value on Linux, 0 elsewhere.
    static int currentNice();
};

} // namespace platform
