#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

// The program's options. `--help` and `--version` answer and end the program before anything starts (no
// window, no save slot); any other argument is refused with the usage.
class CommandLine {
public:
    CommandLine() = delete;

    // Exit statuses besides 0.
    static constexpr int kUsageError = 2;
    static constexpr int kWriteError = 1;

    // What `args` (the arguments after the program's name) ask: nullopt to start the game, else the
    // program's exit status once the answer is written to `out` (or the refusal to `err`).
    static std::optional<int> answer(std::span<const std::string_view> args, std::ostream& out,
                                     std::ostream& err);
    // The same for main's arguments.
    static std::optional<int> answer(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
    static std::string_view usage();
};
