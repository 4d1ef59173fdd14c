// How densest stops: a signal or the time limit is answered inside a long
// step (the peeling, a minimum cut, the solver's set-up), with the best set
// of the steps before; a signal that comes once the run is complete still
// ends it with 128 + the signal, the complete result reported as such; a
// signal while the graph is read ends the program by the signal.
//
// The signals come from a test build of densest that raises them itself at
// a chosen stop check (stop_hook.cpp), so each run stops at a known point.
#include <fcntl.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "densest_support.h"
#include "graph_text.h"

namespace {

using densest_test::edges_among;
using densest_test::scratch_folder;
using densest_test::write_file;
using test_support::process_options;
using test_support::process_result;

// A random graph of `edges` edges on a tenth as many vertices: its peeling
// and its minimum cut each pass many safe points.
std::string random_graph(int edges) {
    test_support::random_stream random{777};
    std::string text;
    const uint64_t n = static_cast<uint64_t>(edges / 10);
    for (int e = 0; e < edges; ++e)
        text += std::to_string(random.below(n)) + " " + std::to_string(random.below(n)) + "\n";
    return text;
}

struct hooked_run {
    process_result process;
    nlohmann::json summary;
    std::vector<std::string> set_lines;
};

// A run of the hooked densest with `hook` (stop_hook.cpp), the set written
// to a file.
hooked_run run_hooked(const std::string& graph, std::vector<std::string> arguments, const std::string& hook) {
    scratch_folder folder;
    const std::string graph_path = folder.path("graph.txt");
    const std::string set_path = folder.path("set.txt");
    write_file(graph_path, graph);
    arguments.insert(arguments.end(), {"--json", "--output", set_path, graph_path});
    process_options options;
    if (!hook.empty()) options.environment = {"DENSEST_STOP_HOOK=" + hook};
    hooked_run run;
    run.process = test_support::run_process(DSG_DENSEST_STOP_HOOKED_PATH, arguments, options);
    if (run.process.exited && !run.process.out.empty()) {
        run.summary = nlohmann::json::parse(run.process.out);
        run.set_lines = densest_test::read_lines(set_path);
    }
    return run;
}

// What every stopped run must show: the set written is the one reported,
// and its density is below (or at) the upper bound; proved optimal only
// when the run was complete.
void expect_reported_set(const hooked_run& run, const std::string& graph) {
    const nlohmann::json& s = run.summary;
    ASSERT_EQ(static_cast<int64_t>(run.set_lines.size()), s["set_size"].get<int64_t>());
    EXPECT_EQ(edges_among(run.set_lines, graph), s["set_edges"].get<int64_t>());
    EXPECT_EQ(static_cast<double>(s["set_edges"].get<int64_t>()) / static_cast<double>(run.set_lines.size()),
              s["density"].get<double>());
    EXPECT_LE(s["density"].get<double>(), s["upper_bound"].get<double>());
    if (s["stopped_by"] == "interrupt") {
        EXPECT_FALSE(s["optimal"].get<bool>());
    }
}

// Where a run stopped, from its summary.
enum class stopped_in { reading_nothing, peeling, rounds, set_up, iterations, complete };

stopped_in where(const nlohmann::json& s) {
    if (s["stopped_by"] != "interrupt" && s["stopped_by"] != "time") return stopped_in::complete;
    if (s["mode"] == "exact") return s["found_by"] == "whole graph" ? stopped_in::peeling : stopped_in::rounds;
    return s["found_by"] == "whole graph" ? stopped_in::set_up : stopped_in::iterations;
}

struct sweep_case {
    const char* name;
    std::vector<std::string> arguments;
    int edges;
    stopped_in first;   // where the earliest stops come
    stopped_in second;  // and the later ones, before the run is complete
};

std::ostream& operator<<(std::ostream& out, const sweep_case& c) { return out << c.name; }

class SignalInsideAStepTest : public testing::TestWithParam<sweep_case> {};

// SIGTERM at the k-th stop check, for k = 1, 2, 4, ... until the run is
// complete before it: every run ends with 143 and a consistent result, and
// the stops fall inside the long steps, not only between them.
TEST_P(SignalInsideAStepTest, EndsWith143AndTheBestSetOfTheStepsBefore) {
    const sweep_case& c = GetParam();
    const std::string graph = random_graph(c.edges);
    std::set<stopped_in> seen;
    for (long long k = 1;; k *= 2) {
        SCOPED_TRACE("SIGTERM at stop check " + std::to_string(k));
        const hooked_run run = run_hooked(graph, c.arguments, std::to_string(SIGTERM) + "@" + std::to_string(k));
        ASSERT_TRUE(run.process.exited) << test_support::describe(run.process);
        if (run.process.exit_status == 0) break;  // the run asked fewer than k times
        ASSERT_EQ(run.process.exit_status, 128 + SIGTERM) << test_support::describe(run.process);
        expect_reported_set(run, graph);
        EXPECT_EQ(run.summary["stopped_by"], "interrupt");
        EXPECT_EQ(run.summary["signal"], "SIGTERM");
        seen.insert(where(run.summary));
        ASSERT_LT(k, 1LL << 40);
    }
    EXPECT_EQ(seen, (std::set<stopped_in>{c.first, c.second}));
}

INSTANTIATE_TEST_SUITE_P(
    Stop, SignalInsideAStepTest,
    testing::Values(sweep_case{"Exact", {"--quiet"}, 200000, stopped_in::peeling, stopped_in::rounds},
                    sweep_case{"Fista",
                               {"--quiet", "--gap", "0", "--iterations", "3", "--solver", "fista"},
                               200000,
                               stopped_in::set_up,
                               stopped_in::iterations},
                    sweep_case{"FrankWolfe",
                               {"--quiet", "--gap", "0", "--iterations", "3", "--solver", "frankwolfe"},
                               200000,
                               stopped_in::set_up,
                               stopped_in::iterations}),
    [](const testing::TestParamInfo<sweep_case>& param_info) { return param_info.param.name; });

// A signal that comes once the run is complete is answered too: 130 or 143,
// with the complete result reported as complete.
TEST(SignalAfterTheRunTest, ExitsWithTheSignalAndReportsTheCompleteResult) {
    const std::string graph = random_graph(20000);
    struct mode {
        std::vector<std::string> arguments;
        const char* stopped_by;
    };
    for (const mode& m : {mode{{"--quiet"}, "optimal"}, mode{{"--quiet", "--gap", "0.5"}, "gap"}})
        for (const int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(m.stopped_by) + ", signal " + std::to_string(signal));
            const hooked_run run = run_hooked(graph, m.arguments, std::to_string(signal) + "@solved");
            ASSERT_TRUE(run.process.exited) << test_support::describe(run.process);
            EXPECT_EQ(run.process.exit_status, 128 + signal);
            expect_reported_set(run, graph);
            EXPECT_EQ(run.summary["stopped_by"], m.stopped_by);
            EXPECT_EQ(run.summary["signal"], signal == SIGINT ? "SIGINT" : "SIGTERM");
        }
    // Without a signal, none is reported.
    const hooked_run quiet = run_hooked(graph, {"--quiet"}, "");
    ASSERT_TRUE(quiet.process.exited) << test_support::describe(quiet.process);
    EXPECT_EQ(quiet.process.exit_status, 0);
    EXPECT_TRUE(quiet.summary["signal"].is_null());
    EXPECT_TRUE(quiet.summary["optimal"].get<bool>());
}

TEST(SignalAfterTheRunTest, TextSummarySaysTheResultIsComplete) {
    scratch_folder folder;
    write_file(folder.path("graph.txt"), random_graph(20000));
    process_options options;
    options.environment = {"DENSEST_STOP_HOOK=" + std::to_string(SIGTERM) + "@solved"};
    const process_result result =
        test_support::run_process(DSG_DENSEST_STOP_HOOKED_PATH, {"--quiet", folder.path("graph.txt")}, options);
    ASSERT_TRUE(result.exited) << test_support::describe(result);
    EXPECT_EQ(result.exit_status, 143);
    EXPECT_NE(result.out.find("\nsignal       SIGTERM came after the run was complete: the result is complete\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\noptimal      proved by a minimum cut"), std::string::npos) << result.out;
}

// The time limit is asked at the same safe points: a limit long past when
// the run starts solving ends it inside its first long step.
TEST(TimeLimitInsideAStepTest, EndsInsideTheFirstStep) {
    const std::string graph = random_graph(200000);
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--quiet"}, {"--quiet", "--gap", "0", "--solver", "fista"}, {"--quiet", "--gap", "0", "--solver", "frankwolfe"}}) {
        SCOPED_TRACE(arguments.size() == 1 ? "exact" : arguments.back());
        std::vector<std::string> with_limit = arguments;
        with_limit.insert(with_limit.end(), {"--time-limit", "1e-9"});
        const hooked_run run = run_hooked(graph, with_limit, "");
        ASSERT_TRUE(run.process.exited) << test_support::describe(run.process);
        EXPECT_EQ(run.process.exit_status, 0);
        expect_reported_set(run, graph);
        EXPECT_EQ(run.summary["stopped_by"], "time");
        // The first long step was given up: the set is the whole graph.
        EXPECT_EQ(run.summary["found_by"], "whole graph");
        EXPECT_EQ(run.summary["set_size"].get<int64_t>(), run.summary["n"].get<int64_t>());
    }
}

// On a terminal the first signal is acknowledged at once on standard error;
// --quiet keeps it silent. Standard error is a pseudo-terminal here.
TEST(SignalOnATerminalTest, IsAcknowledgedAtOnce) {
    scratch_folder folder;
    write_file(folder.path("graph.txt"), random_graph(20000));
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "--quiet" : "progress shown");
        const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        ASSERT_EQ(::grantpt(terminal), 0);
        ASSERT_EQ(::unlockpt(terminal), 0);
        const std::string side = ::ptsname(terminal);
        const std::string graph = folder.path("graph.txt");
        const std::string hook = "DENSEST_STOP_HOOK=" + std::to_string(SIGINT) + "@2";
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int err = ::open(side.c_str(), O_RDWR);
            const int nothing = ::open("/dev/null", O_RDWR);
            if (err < 0 || nothing < 0) ::_exit(127);
            ::dup2(err, STDERR_FILENO);
            ::dup2(nothing, STDOUT_FILENO);
            ::putenv(const_cast<char*>(hook.c_str()));
            if (quiet)
                ::execl(DSG_DENSEST_STOP_HOOKED_PATH, "densest", "--quiet", graph.c_str(), static_cast<char*>(nullptr));
            else
                ::execl(DSG_DENSEST_STOP_HOOKED_PATH, "densest", graph.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The child is gone; what it wrote waits in the terminal.
        ::fcntl(terminal, F_SETFL, ::fcntl(terminal, F_GETFL) | O_NONBLOCK);
        std::string shown;
        char buffer[4096];
        for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<size_t>(got));
        ::close(terminal);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 130);
        const bool acknowledged = shown.find("densest: stopping after this step") != std::string::npos;
        EXPECT_EQ(acknowledged, !quiet) << shown;
    }
}

// A signal while the graph is read (here from a pipe that never ends) ends
// the program by the signal: nothing on standard output, no file left.
TEST(SignalWhileReadingTest, EndsByTheSignalWithNoSummary) {
    scratch_folder folder;
    const std::string fifo = folder.path("input");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Held open for writing, so the reader never sees the input end.
    const int writer = ::open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "0 1\n1 2\n", 8), 8);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const std::string set = folder.path("set.txt");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::execl(DSG_DENSEST_PATH, "densest", "--output", set.c_str(), fifo.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    // The reader is stuck in the pipe whenever the signal comes.
    ::usleep(100000);
    ::kill(pid, SIGTERM);
    std::string printed;
    char buffer[256];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, static_cast<size_t>(got));
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(writer);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(std::ifstream(set).good());
}

}  // namespace
