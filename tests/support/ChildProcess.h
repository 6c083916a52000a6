#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Runs this test program again with only the tests matching `gtestFilter`, in this environment with
// the given variables set (replacing any of the same name), and waits for it. Returns its exit code,
// or -1 when it could not start or did not exit normally.
int runThisProgram(const std::string& gtestFilter,
                   const std::vector<std::pair<std::string, std::string>>& variables);

} // namespace testsupport
