#pragma once

// The ending every bench shares. A bench checks the work it timed and fails the run (SkipWithError) when
// the work was not done; Google Benchmark would still end such a program with status 0, so the runs go
// through a reporter that keeps the failed ones, and the program ends with status 1 when there is one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace benchmain {

// Fails the run with `message` (printed at once, and again after the runs) when `ok` is false.
inline bool check(benchmark::State& state, bool ok, const std::string& message) {
    if (!ok) {
        std::fprintf(stderr, "CHECK FAILED: %s\n", message.c_str());
        state.SkipWithError(message.c_str());
    }
    return ok;
}

// Shows every run as --benchmark_format asks, and keeps the runs that failed.
class CheckingReporter : public benchmark::BenchmarkReporter {
public:
    // Google Benchmark's --benchmark_report_aggregates_only and --benchmark_display_aggregates_only hand
    // the reporters only the aggregates of repeated runs, where a failed repetition no longer shows. run()
    // takes those flags off the command line and sets this instead: every run is seen, only the aggregates
    // of repeated runs are shown (a --benchmark_out file then holds every run too).
    bool aggregatesOnly = false;

    bool ReportContext(const Context& context) override { return display().ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) {
                failures_.push_back(r.benchmark_name() + ": " + r.error_message);
            }
        }
        if (!aggregatesOnly || runs.empty()) {
            display().ReportRuns(runs);
            return;
        }
        // The repetitions come first, their aggregates (when two or more succeeded) right after.
        const bool aggregates = runs.front().run_type == Run::RT_Aggregate;
        if (!aggregates) {
            showHeld();
        }
        if (aggregates) {
            // Of the repetitions, the failed ones still show.
            held_.erase(
                std::remove_if(held_.begin(), held_.end(), [](const Run& r) { return !r.error_occurred; }),
                held_.end());
            showHeld();
            display().ReportRuns(runs);
        } else if (runs.front().repetitions < 2) {
            display().ReportRuns(runs);
        } else {
            held_ = runs;
        }
    }

    void Finalize() override {
        showHeld();
        display().Finalize();
    }

    void fail(const std::string& why) { failures_.push_back(why); }
    const std::vector<std::string>& failures() const { return failures_; }

private:
    // Repetitions that got no aggregates are shown themselves.
    void showHeld() {
        if (!held_.empty()) {
            display().ReportRuns(held_);
            held_.clear();
        }
    }

    // Made at the first report, once Initialize has read the flags that choose it.
    benchmark::BenchmarkReporter& display() {
        if (!display_) {
            display_.reset(benchmark::CreateDefaultDisplayReporter());
        }
        return *display_;
    }

    std::unique_ptr<benchmark::BenchmarkReporter> display_;
    std::vector<std::string> failures_;
    std::vector<Run> held_;
};

// Takes --benchmark_report_aggregates_only and --benchmark_display_aggregates_only off the command line
// (Google Benchmark's reading of a flag: no value, or one of 1, t, true, y, yes, on, is true); whether the
// last asked for aggregates only.
inline bool takeAggregatesOnly(int& argc, char** argv) {
    bool on = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::optional<std::string> value;
        for (const std::string_view flag :
             {"--benchmark_report_aggregates_only", "--benchmark_display_aggregates_only"}) {
            if (arg.starts_with(flag) && (arg.size() == flag.size() || arg[flag.size()] == '=')) {
                value = std::string(arg.substr(std::min(arg.size(), flag.size() + 1)));
            }
        }
        if (!value) {
            argv[kept++] = argv[i];
            continue;
        }
        for (char& c : *value) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        const std::string& v = *value;
        on = v.empty() || v == "1" || v == "t" || v == "true" || v == "y" || v == "yes" || v == "on";
    }
    argv[kept] = nullptr;
    argc = kept;
    return on;
}

// Reads Google Benchmark's flags and runs the benchmarks they choose through `reporter`. An argument it does
// not know counts as a failure, and nothing runs.
inline void run(int& argc, char** argv, CheckingReporter& reporter) {
    reporter.aggregatesOnly = takeAggregatesOnly(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        reporter.fail("unknown arguments");
        return;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

// Prints the failures again and shuts Google Benchmark down; the program's status: 1 after a failure.
inline int finish(const std::vector<std::string>& failures) {
    for (const std::string& f : failures) {
        std::fprintf(stderr, "FAILED %s\n", f.c_str());
    }
    benchmark::Shutdown();
    return failures.empty() ? 0 : 1;
}

// The whole main of a bench that prints nothing of its own after the runs.
inline int runAll(int argc, char** argv) {
    CheckingReporter reporter;
    run(argc, argv, reporter);
    return finish(reporter.failures());
}

} // namespace benchmain
