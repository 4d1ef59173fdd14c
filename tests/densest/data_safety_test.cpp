// densest never destroys, misreads or misreports the user's files: outputs
// that would overwrite the input are refused, a result file is replaced
// only once the new one is complete, a stopped run keeps its best set, and
// a write that fails is an error.
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "densest_support.h"
#include "graph_text.h"

namespace {

using densest_test::edges_among;
using densest_test::read_file;
using densest_test::run_densest;
using densest_test::scratch_folder;
using densest_test::write_file;
using test_support::process_options;
using test_support::process_result;
using test_support::run_process;

//   0---1
//   |\ /|      K4 and the path 3 - 4 - 5: the densest set is {0, 1, 2, 3}.
//   | X |
//   |/ \|
//   2---3---4---5
const std::string k4_with_path = "0 1\n0 2\n0 3\n1 2\n1 3\n2 3\n3 4\n4 5\n";
const std::string old_result = "an earlier result that must survive\n";

process_result run_with(const std::vector<std::string>& arguments, process_options options) {
    return run_process(DSG_DENSEST_PATH, arguments, options);
}

// The files in a folder, by name.
std::set<std::string> files_in(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

// A graph large enough that a run at --gap 0 goes on until it is stopped:
// a random graph of `edges` edges on a tenth as many vertices, as an edge
// list.
std::string long_running_graph(int edges = 30000) {
    test_support::random_stream random{12345};
    std::string text;
    const uint64_t n = static_cast<uint64_t>(edges / 10);
    for (int e = 0; e < edges; ++e)
        text += std::to_string(random.below(n)) + " " + std::to_string(random.below(n)) + "\n";
    return text;
}

const std::vector<std::string> endless = {"--gap", "0", "--iterations", "2147483647", "--solver", "fista"};

// ---- outputs that name the input, or each other -----------------------

struct same_file_case {
    const char* name;
    // Arguments, with "IN" for the input's path and "LINK" for a symbolic
    // link to it, "HARD" for a hard link, "OUT" for a fresh name.
    std::vector<std::string> arguments;
    bool input_on_stdin;
    std::string message;
};

std::ostream& operator<<(std::ostream& out, const same_file_case& c) { return out << c.name; }

class SameFileTest : public testing::TestWithParam<same_file_case> {};

TEST_P(SameFileTest, RefusedBeforeAnythingIsRead) {
    const same_file_case& c = GetParam();
    scratch_folder folder;
    const std::string input = folder.path("g.txt");
    write_file(input, k4_with_path);
    ASSERT_EQ(::symlink(input.c_str(), folder.path("link.txt").c_str()), 0);
    ASSERT_EQ(::link(input.c_str(), folder.path("hard.txt").c_str()), 0);
    std::vector<std::string> arguments;
    for (const std::string& a : c.arguments) {
        if (a == "IN") arguments.push_back(input);
        else if (a == "DOT_IN") arguments.push_back(folder.path("./g.txt"));
        else if (a == "LINK") arguments.push_back(folder.path("link.txt"));
        else if (a == "HARD") arguments.push_back(folder.path("hard.txt"));
        else if (a == "OUT") arguments.push_back(folder.path("out.txt"));
        else arguments.push_back(a);
    }
    process_options options;
    if (c.input_on_stdin) options.input_path = input;
    const process_result result = run_with(arguments, options);
    ASSERT_TRUE(result.exited) << test_support::describe(result);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(read_file(input), k4_with_path);
    EXPECT_EQ(files_in(folder.path("")), (std::set<std::string>{"g.txt", "link.txt", "hard.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    DataSafety, SameFileTest,
    testing::Values(
        same_file_case{"OutputIsTheInput", {"--output", "IN", "IN"}, false, "names the input file"},
        same_file_case{"OutputIsTheInputWithDot", {"--output", "DOT_IN", "IN"}, false, "names the input file"},
        same_file_case{"OutputIsALinkToTheInput", {"--output", "LINK", "IN"}, false, "names the input file"},
        same_file_case{"OutputIsAHardLinkToTheInput", {"--output", "HARD", "IN"}, false, "names the input file"},
        same_file_case{"TraceIsTheInput", {"--trace", "LINK", "IN"}, false, "--trace"},
        same_file_case{"OutputIsTheRedirectedInput", {"--output", "IN"}, true, "names the input file"},
        same_file_case{"OutputAndTraceAlike", {"--output", "OUT", "--trace", "OUT", "IN"}, false,
                       "--output and --trace name the same file"}),
    [](const testing::TestParamInfo<same_file_case>& param_info) { return param_info.param.name; });

// ---- a result file is replaced only when the new one is complete -------

TEST(AtomicOutputTest, WrittenWholeWithTheModeOfTheFileItReplaces) {
    scratch_folder folder;
    const std::string set = folder.path("set.txt");
    write_file(set, old_result);
    ASSERT_EQ(::chmod(set.c_str(), 0640), 0);
    const process_result result =
        run_densest({"--quiet", "--output", set, "--trace", folder.path("trace.csv")}, k4_with_path);
    ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    EXPECT_EQ(read_file(set), "0\n1\n2\n3\n");
    struct stat info {};
    ASSERT_EQ(::stat(set.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(files_in(folder.path("")), (std::set<std::string>{"set.txt", "trace.csv"}));
}

// Killed outright in the middle of the run: the old result stays as it
// was, and the trace so far is kept under a name that says it is partial.
TEST(AtomicOutputTest, OldResultSurvivesAKill) {
    scratch_folder folder;
    const std::string set = folder.path("set.txt");
    write_file(set, old_result);
    process_options options;
    options.input = long_running_graph();
    options.signals = {{3, SIGKILL}};
    std::vector<std::string> arguments = endless;
    arguments.insert(arguments.end(), {"--output", set, "--trace", folder.path("trace.csv")});
    const process_result result = run_with(arguments, options);
    ASSERT_FALSE(result.exited) << test_support::describe(result);
    EXPECT_EQ(result.signal, SIGKILL);
    EXPECT_EQ(read_file(set), old_result);
    bool partial_trace = false;
    for (const std::string& name : files_in(folder.path("")))
        if (name.rfind("trace.csv.partial-", 0) == 0)
            partial_trace = read_file(folder.path(name)).rfind("iteration,seconds,lower,upper,gap\n0,", 0) == 0;
    EXPECT_TRUE(partial_trace);
}

// `densest --output s.txt g 2>&1 | head -2`: the progress output closes,
// the run ends with an error, and neither the old result nor a temporary
// file is left changed or behind.
TEST(AtomicOutputTest, ClosedProgressPipeLeavesTheOldResult) {
    scratch_folder folder;
    const std::string set = folder.path("set.txt");
    write_file(set, old_result);
    process_options options;
    options.input = long_running_graph();
    options.close_stderr_after_lines = 2;
    std::vector<std::string> arguments = endless;
    arguments.insert(arguments.end(), {"--output", set});
    const process_result result = run_with(arguments, options);
    ASSERT_TRUE(result.exited) << test_support::describe(result);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(read_file(set), old_result);
    EXPECT_EQ(files_in(folder.path("")), std::set<std::string>{"set.txt"});
}

TEST(AtomicOutputTest, FullDeviceIsAnErrorAndNothingClaimsTheSetWasWritten) {
    const process_result result = run_densest({"--quiet", "--output", "/dev/full"}, k4_with_path);
    ASSERT_TRUE(result.exited) << test_support::describe(result);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "densest: cannot write /dev/full: No space left on device\n");
}

// A file system that fills up: a small tmpfs (needs the right to mount;
// skipped without it).
TEST(AtomicOutputTest, FullFileSystemKeepsTheOldResult) {
    scratch_folder folder;
    const std::string mount_point = folder.path("small");
    ASSERT_EQ(::mkdir(mount_point.c_str(), 0755), 0);
    if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << ")";
    struct unmount_at_end {
        std::string path;
        ~unmount_at_end() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mount_point};
    const std::string set = mount_point + "/set.txt";
    write_file(set, old_result);
    {
        // Fill what is left.
        std::ofstream filler(mount_point + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        for (int k = 0; k < 64 && filler; ++k) filler << block << std::flush;
    }
    // A graph whose set is large: a clique on 2000 ids far apart, so the
    // set file is longer than any space left.
    std::string clique;
    for (int u = 0; u < 300; ++u)
        for (int v = u + 1; v < 300; ++v)
            clique += std::to_string(1000000000000LL + u) + " " + std::to_string(1000000000000LL + v) + "\n";
    const process_result result = run_densest({"--quiet", "--output", set}, clique);
    ASSERT_TRUE(result.exited) << test_support::describe(result);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "densest: cannot write " + set + ": No space left on device\n");
    EXPECT_EQ(read_file(set), old_result);
    EXPECT_EQ(files_in(mount_point), (std::set<std::string>{"set.txt", "filler"}));
}

// ---- stopping early keeps the work ------------------------------------

struct stop_case {
    const char* name;
    int signal;  // 0: stopped by the time limit instead
    int exit_status;
    const char* stopped_by;
};

std::ostream& operator<<(std::ostream& out, const stop_case& c) { return out << c.name; }

class EarlyStopTest : public testing::TestWithParam<stop_case> {};

TEST_P(EarlyStopTest, WritesTheBestSetSoFarAndSaysWhy) {
    const stop_case& c = GetParam();
    scratch_folder folder;
    const std::string set = folder.path("set.txt");
    const std::string graph = long_running_graph();
    process_options options;
    options.input = graph;
    std::vector<std::string> arguments = endless;
    arguments.insert(arguments.end(), {"--json", "--output", set, "--trace", folder.path("trace.csv")});
    if (c.signal != 0)
        options.signals = {{2, c.signal}};
    else
        arguments.insert(arguments.end(), {"--time-limit", "0.5"});
    const process_result result = run_with(arguments, options);
    ASSERT_TRUE(result.exited) << test_support::describe(result);
    EXPECT_EQ(result.exit_status, c.exit_status);
    const nlohmann::json summary = nlohmann::json::parse(result.out);
    EXPECT_EQ(summary["stopped_by"], c.stopped_by);
    EXPECT_GT(summary["gap"].get<double>(), 0.0);
    const std::vector<std::string> lines = densest_test::read_lines(set);
    ASSERT_EQ(static_cast<int64_t>(lines.size()), summary["set_size"].get<int64_t>());
    EXPECT_EQ(edges_among(lines, graph), summary["set_edges"].get<int64_t>());
    EXPECT_EQ(static_cast<double>(summary["set_edges"].get<int64_t>()) / static_cast<double>(lines.size()),
              summary["density"].get<double>());
    const auto trace = densest_test::read_trace(folder.path("trace.csv"));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back().iteration, summary["iterations"].get<int64_t>());
}

INSTANTIATE_TEST_SUITE_P(DataSafety, EarlyStopTest,
                         testing::Values(stop_case{"Interrupt", SIGINT, 130, "interrupt"},
                                         stop_case{"Terminate", SIGTERM, 143, "interrupt"},
                                         stop_case{"TimeLimit", 0, 0, "time"}),
                         [](const testing::TestParamInfo<stop_case>& param_info) { return param_info.param.name; });

// The first signal only asks for a stop; a second one, before the run has
// reached the safe point that answers the first, ends the program at once,
// and the old result stays as it was. The test build of densest raises both
// itself, one right after the other, at a stop check inside the run.
TEST(EarlyStopTest, SecondSignalEndsAtOnce) {
    scratch_folder folder;
    const std::string set = folder.path("set.txt");
    write_file(set, old_result);
    process_options options;
    options.input = long_running_graph(400000);
    options.environment = {"DENSEST_STOP_HOOK=" + std::to_string(SIGINT) + "," + std::to_string(SIGINT) + "@3"};
    std::vector<std::string> arguments = endless;
    arguments.insert(arguments.end(), {"--output", set});
    const process_result result = run_process(DSG_DENSEST_STOP_HOOKED_PATH, arguments, options);
    ASSERT_FALSE(result.exited) << test_support::describe(result);
    EXPECT_EQ(result.signal, SIGINT);
    EXPECT_EQ(read_file(set), old_result);
}

TEST(EarlyStopTest, TextSummaryNamesTheSignal) {
    process_options options;
    options.input = long_running_graph();
    options.signals = {{2, SIGINT}};
    const process_result result = run_with(endless, options);
    ASSERT_TRUE(result.exited) << test_support::describe(result);
    EXPECT_EQ(result.exit_status, 130);
    EXPECT_NE(result.out.find("\nstopped      by SIGINT after "), std::string::npos) << result.out;
}

// ---- what reaches standard output and standard error ------------------

TEST(StandardStreamsTest, FullStandardOutputIsAnError) {
    process_options options;
    options.input = k4_with_path;
    options.output_path = "/dev/full";
    const process_result result = run_with({"--quiet", "--json"}, options);
    ASSERT_TRUE(result.exited) << test_support::describe(result);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "densest: cannot write the summary to standard output: No space left on device\n");
}

TEST(StandardStreamsTest, OutputDashIsStandardOutputAndTheSummaryMovesToStandardError) {
    scratch_folder folder;
    const std::string cwd = std::filesystem::current_path();
    const process_result result = run_densest({"--quiet", "--output", "-"}, k4_with_path);
    ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    EXPECT_EQ(result.out, "0\n1\n2\n3\n");
    EXPECT_NE(result.err.find("densest set  4 vertices, 6 edges\n"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("set written"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(cwd + "/-"));
}

TEST(StandardStreamsTest, TerminalOnStandardInputWithoutAFileGetsTheUsage) {
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
        GTEST_SKIP() << "no pseudo-terminal here";
    process_options options;
    options.input_path = ::ptsname(terminal);
    options.hang_guard_seconds = 30;
    const process_result result = run_with({"--quiet"}, options);
    ::close(terminal);
    ASSERT_TRUE(result.exited) << test_support::describe(result);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("usage: densest [OPTIONS] [FILE]"), std::string::npos) << result.err;
}

// Thread counts the runtime cannot start end with one line, not a crash.
TEST(StandardStreamsTest, UnstartableThreadCountIsOneLine) {
    process_options options;
    options.input = k4_with_path;
    options.environment = {"OMP_NUM_THREADS=65536"};
    const process_result result = run_with({"--quiet"}, options);
    ASSERT_TRUE(result.exited) << test_support::describe(result);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("densest: OMP_NUM_THREADS asks for 65536 threads, but at most ", 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
}

// ---- JSON that is JSON -------------------------------------------------

TEST(JsonSummaryTest, AnyFileNameGivesValidJsonAndShortNumbers) {
    scratch_folder folder;
    // A quote, a backslash, a tab, a newline and a byte that is not UTF-8.
    const std::string name = folder.path("odd \"name\"\\\t\n\xff.txt");
    write_file(name, k4_with_path);
    const process_result result = run_densest({"--quiet", "--json", "--gap", "0.0001", name});
    ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    const nlohmann::json summary = nlohmann::json::parse(result.out);
    EXPECT_EQ(summary["input"], folder.path("odd \"name\"\\\t\n\xef\xbf\xbd.txt"));
    EXPECT_EQ(summary["density"], 1.5);
    // The shortest text that reads back as the same double.
    EXPECT_NE(result.out.find("\"gap_target\": 1e-04,"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\"density\": 1.5,"), std::string::npos) << result.out;
}

TEST(JsonSummaryTest, ErrorNamingAFileWithALineBreakIsOneLine) {
    const process_result result = run_densest({"/nonexistent/two\nlines.txt"});
    ASSERT_TRUE(result.exited) << test_support::describe(result);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "densest: cannot open /nonexistent/two lines.txt: No such file or directory\n");
}

}  // namespace
