/*
 * Starts the running executable again through posix_spawn with a gtest filter and an edited copy
 * of this process's environment, then blocks until the child ends and reduces its wait status to
 * one int.
 */
#include "tests/support/ChildProcess.h"

#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h> // environ

namespace testsupport {

int runThisProgram(const std::string& gtestFilter,
                   const std::vector<std::pair<std::string, std::string>>& variables) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        // getenv takes the first match, so ours must be the only ones.
        const std::string entry(*e);
        // The match includes the "=", so setting FOO drops an inherited "FOO=1" but keeps
        // "FOOBAR=1".
        bool replaced = false;
        for (const auto& [name, value] : variables) {
            replaced = replaced || entry.rfind(name + "=", 0) == 0;
        }
        if (!replaced) {
            env.push_back(entry);
        }
    }
    for (const auto& [name, value] : variables) {
        env.push_back(name + "=" + value);
    }
    // These pointers refer into the strings of env, so env must stay unchanged until the spawn;
    // the list ends with a null pointer.
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& s : env) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + gtestFilter;
    std::string brief = "--gtest_brief=1";
    std::vector<char*> argv{self.data(), filter.data(), brief.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testsupport
