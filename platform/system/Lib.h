#pragma once

#include "core/Ref.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace platform {

/// The platform's entry points: the root movie clip and its stage, the timer, the window creation call
/// that runs the frame loop, event injection, and the start-up error box.
class Lib {
public:
    // The root movie clip, a child of the stage (made on first use; headless until a window opens).
    static const qdr::Ref<MovieClip>& current();
    static Stage& stage();

    // Milliseconds since the process's time origin (monotonic), or the replacement clock's answer.
    static int getTimer();
    // Replaces the clock behind getTimer (milliseconds); an empty function restores the standard one.
    static void set_timerFunction(std::function<double()> ms);

    static void setPackage(std::string company, std::string file, std::string packageId, std::string version);
    static const std::string& get_company();
    static const std::string& get_file();
    static const std::string& get_packageId();
    static const std::string& get_version();

    // Opens the window (width x height, title, flags of WindowSettings, the icon's PNG or JPEG bytes), sets
    // the stage's frame rate and colour, calls `onReady` once before the first frame, and runs the frame
    // loop until the window closes or `exit` is called. An error escaping a frame is printed to stderr and
    // ends the process with status 1; std::bad_alloc instead leaves, for runGuarded.
    static void create(const std::function<void()>& onReady, int width, int height, double frameRate,
                       std::uint32_t color, int flags, const std::string& title,
                       std::span<const std::uint8_t> icon = {});
    // Ends the frame loop after the current frame.
    static void exit();

    // Queues an event for the stage (or `target`), dispatched with the OS events before the next frame.
    static void injectEvent(std::unique_ptr<Event> event, const qdr::Ref<EventDispatcher>& target = nullptr);

    // The start-up error: a modal box captioned "Error" with `message` and an OK button (and the same
    // text on stderr, the only place it shows without a display). The box's processes end with the
    // program, also when it is terminated while the box is up (ErrorBox).
    static void showError(const std::string& message);
    // Hands a URL to the desktop's browser; nothing happens where there is none.
    static void openURL(const std::string& url);
    // Makes the executable's folder the working directory; a failure leaves it as it was. The directory it
    // leaves stays the one the save store takes relative paths against (SharedObject::recordStartDirectory).
    static void chdirToExecutable();
    // The largest texture side the current GL context accepts (4096 without a context).
    static int maxTextureSize();

    // Runs `entry`; an exception escaping it shows the error box (with kOutOfMemory for std::bad_alloc)
    // and gives -1, else 0.
    static int runGuarded(const std::function<void()>& entry);
    static constexpr const char* kOutOfMemory = "out of memory";
};

} // namespace platform
