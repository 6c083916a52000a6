/*
 * Decides from the arguments whether the program answers and exits or starts the game. The argc
 * overload cuts off the program's name and calls the span overload, which looks for unknown
 * options first, then help, then version, and returns nullopt when there are no arguments.
 */
#include "game/CommandLine.h"

#include "game/ApplicationMain.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kHelp = "--help";
constexpr std::string_view kVersion = "--version";

// An answer that did not reach its reader (a full disk, a closed pipe) is no success.
std::optional<int> written(std::ostream& out, std::ostream& err) {
    // Buffered text may fail only when it is flushed, so the stream is tested after the flush.
    out.flush();
    if (out) {
        return 0;
    }
    err << "zumbrivel: cannot write to the standard output\n";
    return CommandLine::kWriteError;
}

} // namespace

std::string_view CommandLine::usage() {
    return "Usage: zumbrivel [--help | --version]\n"
           "Zumbrivel, a rhythm-and-dance game. Without options it opens its window.\n"
           "\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n";
}

std::optional<int> CommandLine::answer(std::span<const std::string_view> args, std::ostream& out,
                                       std::ostream& err) {
    // One unknown argument anywhere refuses the whole line: --help --foo prints the refusal and
    // exits with 2.
    const auto unknown = std::find_if(args.begin(), args.end(),
                                      [](std::string_view a) { return a != kHelp && a != kVersion; });
    if (unknown != args.end()) {
        err << "zumbrivel: unknown option '" << *unknown << "'\n" << usage();
        err.flush();
        return kUsageError;
    }
    if (std::find(args.begin(), args.end(), kHelp) != args.end()) {
        out << usage();
        return written(out, err);
    }
    // What is left here can be nothing but --version, perhaps repeated.
    if (!args.empty()) {
        out << "zumbrivel " << ApplicationMain::VERSION << '\n';
        return written(out, err);
    }
    return std::nullopt;
}

std::optional<int> CommandLine::answer(int argc, const char* const* argv, std::ostream& out,
                                       std::ostream& err) {
    // An argc of 0 or 1 gives an empty range; 3 gives argv[1] and argv[2].
    const std::vector<std::string_view> args(argc > 1 ? argv + 1 : argv, argc > 1 ? argv + argc : argv);
    return answer(args, out, err);
}
