/*
 * Feeds argument lists to the command-line parser and checks the exit status and the exact text on
 * both output streams. A helper swaps the process's streams for string streams, so a table of
 * cases can compare whole outputs without starting the program. The second test calls the parser
 * directly, because it needs an output stream that is already broken.
 */
#include "game/CommandLine.h"
#include "game/ApplicationMain.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Answer {
    // Empty means the command line asked for nothing and the program should go on; a number is the
    // exit status to end with.
    std::optional<int> status;
    std::string out;
    std::string err;
};

// The vector carries no closing null pointer as the argument list of main does, so the parser has
// to stop at the count it is given.
Answer answer(const std::vector<const char*>& argv) {
    std::ostringstream out;
    std::ostringstream err;
    const std::optional<int> status =
        CommandLine::answer(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

TEST(CommandLineTest, EachCommandLineGivesItsAnswerAndStatus) {
    const std::string usage(CommandLine::usage());
    const std::string version = std::string("zumbrivel ") + ApplicationMain::VERSION + "\n";
    const std::string refusal = "zumbrivel: unknown option ";
    struct Case {
        std::vector<const char*> argv;
        std::optional<int> status;
        std::string out;
        std::string err;
    };
    // Precedence shows in the rows: help wins over an earlier version option, a repeated option
    // answers once, and an unknown word beats both.
    const Case cases[] = {
        {{"zumbrivel"}, std::nullopt, "", ""},
        // execve allows an empty argument list.
        {{}, std::nullopt, "", ""},
        {{"zumbrivel", "--help"}, 0, usage, ""},
        {{"zumbrivel", "--version"}, 0, version, ""},
        {{"zumbrivel", "--version", "--help"}, 0, usage, ""},
        {{"zumbrivel", "--version", "--version"}, 0, version, ""},
        {{"zumbrivel", "-h"}, 2, "", refusal + "'-h'\n" + usage},
        {{"zumbrivel", "--versions"}, 2, "", refusal + "'--versions'\n" + usage},
        {{"zumbrivel", "play"}, 2, "", refusal + "'play'\n" + usage},
        {{"zumbrivel", ""}, 2, "", refusal + "''\n" + usage},
        // A refusal answers nothing else, wherever the stranger stands.
        {{"zumbrivel", "--help", "--fullscreen"}, 2, "", refusal + "'--fullscreen'\n" + usage},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* a : c.argv) {
            line += std::string(a) + " ";
        }
        SCOPED_TRACE(line);
        const Answer got = answer(c.argv);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.out, c.out);
        EXPECT_EQ(got.err, c.err);
    }
}

// An answer that cannot be written is no success: the status says so, with a line on the error stream.
TEST(CommandLineTest, AnAnswerThatCannotBeWrittenFails) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        std::ostringstream out;
        // With the bad bit set beforehand, each insertion fails at once, as on a closed or full
        // output.
        out.setstate(std::ios::badbit);
        std::ostringstream err;
        const std::vector<const char*> argv = {"zumbrivel", option};
        EXPECT_EQ(CommandLine::answer(2, argv.data(), out, err), CommandLine::kWriteError);
        EXPECT_EQ(err.str(), "zumbrivel: cannot write to the standard output\n");
    }
}

} // namespace
