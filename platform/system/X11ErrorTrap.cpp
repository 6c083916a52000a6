#include "platform/system/X11ErrorTrap.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstring>
#include <string>

namespace platform {

struct X11ErrorTrap::Record {
    bool installed = false;
    XErrorHandler previous = nullptr;
    // The trap this one was installed over, active again after it.
    Record* outer = nullptr;
    Display* display = nullptr;
    bool trapped = false;
    int requestCode = 0;
    int minorCode = 0;
    std::string text;
};

namespace {

// Xlib's handler takes no user data: the record of the innermost trap.
X11ErrorTrap::Record*& activeRecord() {
    static X11ErrorTrap::Record* record = nullptr;
    return record;
}

// Only the first error counts: the later ones follow from it. A handler may make no request, so the
// request is named later.
int recordError(Display* display, XErrorEvent* event) {
    X11ErrorTrap::Record* record = activeRecord();
    if (record != nullptr && !record->trapped) {
        record->trapped = true;
        record->display = display;
        record->requestCode = event->request_code;
        record->minorCode = event->minor_code;
        char text[256] = {};
        XGetErrorText(display, event->error_code, text, sizeof text);
        record->text = text;
    }
    return 0;
}

Display* displayOf(SDL_Window* window) {
    if (window == nullptr) {
        return nullptr;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    return info.info.x11.display;
}

// " in request X_GLXCreateContext (GLX 150.3)", named as Xlib's own report names it.
std::string requestText(Display* display, int major, int minor) {
    std::string extension;
    std::string key = std::to_string(major);
    if (major >= 128) {
        int count = 0;
        char** names = XListExtensions(display, &count);
        for (int i = 0; i < count && extension.empty(); ++i) {
            int opcode = 0;
            int event = 0;
            int error = 0;
            if (XQueryExtension(display, names[i], &opcode, &event, &error) && opcode == major) {
                extension = names[i];
            }
        }
        if (names != nullptr) {
            XFreeExtensionList(names);
        }
        key = extension + "." + std::to_string(minor);
    }
    char name[256] = {};
    XGetErrorDatabaseText(display, "XRequest", key.c_str(), "", name, sizeof name);
    std::string codes = std::to_string(major);
    if (major >= 128) {
        codes = (extension.empty() ? "" : extension + " ") + codes + "." + std::to_string(minor);
    }
    return " in request " + (name[0] != '\0' ? std::string(name) + " " : std::string()) + "(" + codes + ")";
}

} // namespace

X11ErrorTrap::X11ErrorTrap() : _record(std::make_unique<Record>()) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) {
        return;
    }
    _record->outer = activeRecord();
    activeRecord() = _record.get();
    _record->previous = XSetErrorHandler(recordError);
    _record->installed = true;
}

X11ErrorTrap::~X11ErrorTrap() {
    release();
}

std::string X11ErrorTrap::firstError(SDL_Window* window) {
    if (!_record->installed) {
        return "";
    }
    if (Display* display = displayOf(window)) {
        _record->display = display;
    }
    if (_record->display != nullptr) {
        XSync(_record->display, False);
    }
    if (!_record->trapped) {
        return "";
    }
    return _record->text + requestText(_record->display, _record->requestCode, _record->minorCode);
}

void X11ErrorTrap::release() {
    if (!_record->installed) {
        return;
    }
    // Errors of requests still on their way would otherwise reach the restored handler.
    if (_record->display != nullptr) {
        XSync(_record->display, False);
    }
    XSetErrorHandler(_record->previous);
    activeRecord() = _record->outer;
    _record->installed = false;
}

} // namespace platform
