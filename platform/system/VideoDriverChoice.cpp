/*
 * Decides from names alone whether a video driver may be used, by comparing SDL's pick with a
 * fixed headless list and with the comma-separated SDL_VIDEODRIVER value. Both comparisons ignore
 * case through the same helper. Nothing is kept between calls, and the names split from a list are
 * views into the caller's string, which must outlive them.
 */
#include "platform/system/VideoDriverChoice.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace platform {

namespace {

// SDL's headless drivers; "evdev" is the dummy one reading Linux input devices.
constexpr std::array<std::string_view, 3> kHeadless{"offscreen", "dummy", "evdev"};

// Both ends are given, so names of different length never match: "dummy2" is not "dummy".
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // tolower is undefined for negative values other than EOF, hence the cast to unsigned
        // char.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The names of an SDL_VIDEODRIVER list, empty ones left out.
std::vector<std::string_view> names(const char* list) {
    std::vector<std::string_view> out;
    std::string_view rest = list ? list : "";
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        if (const std::string_view name = rest.substr(0, comma); !name.empty()) {
            out.push_back(name);
        }
        // Steps past the comma, or ends the loop after the last name: "x11,,dummy" gives "x11" and
        // "dummy".
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    return out;
}

std::string describe(const char* name, const char* value) {
    // A variable set to nothing is reported like one that is missing.
    if (!value || !*value) {
        return std::string(name) + " not set";
    }
    return std::string(name) + "=" + value;
}

} // namespace

bool VideoDriverChoice::headless(std::string_view driver) {
    return std::any_of(kHeadless.begin(), kHeadless.end(),
                       [&](std::string_view name) { return sameName(name, driver); });
}

bool VideoDriverChoice::acceptable(std::string_view picked, const char* asked) {
    if (picked.empty()) {
        return false;
    }
    const std::vector<std::string_view> list = names(asked);
    // "dummy" with no request is refused, since the list is empty; with "x11,Dummy" it is
    // accepted. A driver that is not headless passes whatever was asked.
    return !headless(picked) || std::any_of(list.begin(), list.end(),
                                            [&](std::string_view name) { return sameName(name, picked); });
}

bool VideoDriverChoice::asksOnlyHeadless(const char* asked) {
    const std::vector<std::string_view> list = names(asked);
    // all_of is true for an empty list, so that case is ruled out first. "x11,dummy" gives false
    // because x11 could show a box.
    return !list.empty() && std::all_of(list.begin(), list.end(), headless);
}

std::string VideoDriverChoice::refusal(std::string_view picked, const char* display,
                                       const char* waylandDisplay) {
    return "no display could be reached (" + describe("DISPLAY", display) + ", " +
           describe("WAYLAND_DISPLAY", waylandDisplay) + "); SDL fell back to its \"" + std::string(picked) +
           "\" video driver, which shows no window";
}

} // namespace platform
