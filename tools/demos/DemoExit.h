#pragma once

// A clean end for a window demo under the leak checker.
struct DemoExit {
    // Once the window is open: keeps every library loaded now (the GL driver among them) mapped until the
    // process ends. Closing a window may unload the driver; what it keeps allocated is then still
    // attributed to it, and matched by the leak suppressions, rather than to an unknown module.
    static void keepLibrariesLoaded();
    // At the end of main: quits SDL, which closes the display and so has the GL driver join its worker
    // threads; the leak check at exit then has no foreign threads to stop (stopping a driver's threads
    // mid-exit has crashed its tracer).
    static void quitSdl();
};
