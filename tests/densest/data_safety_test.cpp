// densest never destroys, misreads or misreports the user's files: outputs
// that would overwrite the input are refused, a result file is replaced
// only once the new one is complete, a stopped run keeps its best set, and
// a write that fails is an error.
#include <pwd.h>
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
using densest_test::files_in;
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
                       "--output and --trace name the same file"},
        same_file_case{"OutputAndTraceBothStandardOutput", {"--output", "-", "--trace", "-", "IN"}, false,
                       "--output - and --trace - would both write to standard output"},
        same_file_case{"EdgesAreTheInput", {"--edges", "HARD", "IN"}, false, "--edges"},
        same_file_case{"EdgesAreTheRedirectedInput", {"--edges", "IN"}, true, "--edges"},
        same_file_case{"OutputAndEdgesAlike", {"--output", "OUT", "--edges", "OUT", "IN"}, false,
                       "--output and --edges name the same file"},
        same_file_case{"TraceAndEdgesAlike", {"--edges", "OUT", "--trace", "OUT", "IN"}, false,
                       "--trace and --edges name the same file"},
        same_file_case{"EdgesAndOutputBothStandardOutput", {"--edges", "-", "--output", "-", "IN"}, false,
                       "--output - and --edges - would both write to standard output"},
        same_file_case{"EdgesAndTraceBothStandardOutput", {"--edges", "-", "--trace", "-", "IN"}, false,
                       "--trace - and --edges - would both write to standard output"}),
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

// A file system that fills up: a small tmpfs, filled to the last page
// (needs the right to mount; skipped without it).
class full_file_system {
public:
    explicit full_file_system(const std::string& mount_point) : path_(mount_point) {
        if (::mkdir(path_.c_str(), 0755) != 0 || ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") != 0) {
            problem_ = std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~full_file_system() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    full_file_system(const full_file_system&) = delete;
    full_file_system& operator=(const full_file_system&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& problem() const { return problem_; }
    // Fills what is left, once the files the test wants there are written.
    void fill() const {
        std::ofstream filler(path_ + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        for (int k = 0; k < 64 && filler; ++k) filler << block << std::flush;
    }

private:
    std::string path_;
    bool mounted_ = false;
    std::string problem_;
};

TEST(AtomicOutputTest, FullFileSystemKeepsTheOldResult) {
    scratch_folder folder;
    const std::string mount_point = folder.path("small");
    const full_file_system disk(mount_point);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.problem() << ")";
    const std::string set = mount_point + "/set.txt";
    write_file(set, old_result);
    disk.fill();
    // A graph whose set is large: a clique on 300 ids far apart, so the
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

// A trace on a full file system ends the run at its first line, with the
// reason: no step is reported after the write that failed (the progress
// line of a step follows its trace line), the old trace and the set file
// stay as they were, and no temporary file is left.
class FullTraceTest : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(FullTraceTest, EndsAtTheFirstFailedWrite) {
    scratch_folder folder;
    const std::string mount_point = folder.path("small");
    const full_file_system disk(mount_point);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.problem() << ")";
    const std::string trace = mount_point + "/trace.csv";
    const std::string set = folder.path("set.txt");
    write_file(trace, old_result);
    write_file(set, old_result);
    disk.fill();
    std::vector<std::string> arguments = GetParam();
    arguments.insert(arguments.end(), {"--output", set, "--trace", trace});
    const process_result result = run_densest(arguments, k4_with_path);
    ASSERT_TRUE(result.exited) << test_support::describe(result);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "densest: cannot write " + trace + ": No space left on device\n");
    EXPECT_EQ(read_file(trace), old_result);
    EXPECT_EQ(read_file(set), old_result);
    EXPECT_EQ(files_in(mount_point), (std::set<std::string>{"trace.csv", "filler"}));
    EXPECT_EQ(files_in(folder.path("")), (std::set<std::string>{"small", "set.txt"}));
}

INSTANTIATE_TEST_SUITE_P(DataSafety, FullTraceTest,
                         testing::Values(std::vector<std::string>{},
                                         std::vector<std::string>{"--gap", "0", "--iterations", "1000"}),
                         [](const testing::TestParamInfo<std::vector<std::string>>& param_info) {
                             return param_info.param.empty() ? "Exact" : "Gap";
                         });

// ---- only a file the caller may write is replaced ---------------------

// Root gives the new file the owner and group of the one it replaces.
TEST(ForeignTargetTest, ReplacementKeepsTheOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody here";
    scratch_folder folder;
    const std::string set = folder.path("set.txt");
    write_file(set, old_result);
    ASSERT_EQ(::chown(set.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chmod(set.c_str(), 0640), 0);
    const process_result result = run_densest({"--quiet", "--output", set}, k4_with_path);
    ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    EXPECT_EQ(read_file(set), "0\n1\n2\n3\n");
    struct stat info {};
    ASSERT_EQ(::stat(set.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody->pw_uid);
    EXPECT_EQ(info.st_gid, nobody->pw_gid);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Targets an unprivileged user may not write, or could write but not
// replace keeping them as they are: refused before the graph is solved (no
// progress line), the file and its folder left as they were. The program
// runs as nobody (through setpriv, which needs root); skipped otherwise.
struct foreign_target_case {
    const char* name;
    const char* option;        // --output, --trace or --edges
    mode_t folder_mode;        // of the folder holding the target
    bool folder_of_nobody;     // else root's
    mode_t file_mode;          // of the target
    bool file_of_nobody;       // else root's
    std::string reason;        // after "cannot write TARGET: " (FOLDER: its folder); empty: replaced
};

std::ostream& operator<<(std::ostream& out, const foreign_target_case& c) { return out << c.name; }

class ForeignTargetTest : public testing::TestWithParam<foreign_target_case> {};

// A path of setpriv, or empty.
std::string setpriv_path() {
    for (const char* path : {"/usr/bin/setpriv", "/bin/setpriv"})
        if (::access(path, X_OK) == 0) return path;
    return "";
}

TEST_P(ForeignTargetTest, RefusedBeforeSolvingUnlessItCanBeReplacedAsItIs) {
    const foreign_target_case& c = GetParam();
    const std::string setpriv = setpriv_path();
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || setpriv.empty() || nobody == nullptr)
        GTEST_SKIP() << "needs root, setpriv and a user nobody to run the program as an unprivileged user";
    scratch_folder scratch;
    ASSERT_EQ(::chmod(scratch.path("").c_str(), 0755), 0);
    const std::string input = scratch.path("g.txt");
    write_file(input, k4_with_path);
    const std::string folder = scratch.path("folder");
    const std::string target = folder + "/target.txt";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    write_file(target, old_result);
    const uid_t folder_owner = c.folder_of_nobody ? nobody->pw_uid : 0;
    const uid_t file_owner = c.file_of_nobody ? nobody->pw_uid : 0;
    const gid_t file_group = c.file_of_nobody ? nobody->pw_gid : 0;
    ASSERT_EQ(::chown(folder.c_str(), folder_owner, c.folder_of_nobody ? nobody->pw_gid : 0), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
    ASSERT_EQ(::chown(target.c_str(), file_owner, file_group), 0);
    ASSERT_EQ(::chmod(target.c_str(), c.file_mode), 0);

    const process_result result =
        run_process(setpriv, {"--reuid=" + std::to_string(nobody->pw_uid), "--regid=" + std::to_string(nobody->pw_gid),
                              "--clear-groups", DSG_DENSEST_PATH, c.option, target, input});
    ASSERT_TRUE(result.exited) << test_support::describe(result);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    if (c.reason.empty()) {
        EXPECT_EQ(result.exit_status, 0) << test_support::describe(result);
        EXPECT_NE(read_file(target), old_result);
        EXPECT_EQ(info.st_uid, nobody->pw_uid);
    } else {
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.out, "");
        std::string reason = c.reason;
        const size_t folder_at = reason.find("FOLDER");
        if (folder_at != std::string::npos) reason.replace(folder_at, 6, std::filesystem::canonical(folder).string());
        EXPECT_EQ(result.err, "densest: cannot write " + target + ": " + reason + "\n");
        EXPECT_EQ(read_file(target), old_result);
        EXPECT_EQ(info.st_uid, file_owner);
        EXPECT_EQ(info.st_gid, file_group);
    }
    EXPECT_EQ(info.st_mode & 07777, c.file_mode);
    EXPECT_EQ(files_in(folder), std::set<std::string>{"target.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    DataSafety, ForeignTargetTest,
    testing::Values(
        foreign_target_case{"OwnWritableFile", "--output", 0755, true, 0644, true, ""},
        foreign_target_case{"OwnReadOnlyFile", "--output", 0755, true, 0444, true, "Permission denied"},
        foreign_target_case{"OwnReadOnlyTrace", "--trace", 0755, true, 0444, true, "Permission denied"},
        foreign_target_case{"OwnReadOnlyEdges", "--edges", 0755, true, 0444, true, "Permission denied"},
        foreign_target_case{"ForeignWritableEdgesInAStickyFolder", "--edges", 01777, false, 0666, false,
                            "it belongs to another user, and a file put in its place could not keep its owner"},
        foreign_target_case{"ForeignFileInAnOpenFolder", "--output", 0777, false, 0644, false, "Permission denied"},
        foreign_target_case{"ForeignFileInAStickyFolder", "--output", 01777, false, 0644, false,
                            "Permission denied"},
        foreign_target_case{"ForeignWritableFileInAStickyFolder", "--output", 01777, false, 0666, false,
                            "it belongs to another user, and a file put in its place could not keep its owner"},
        foreign_target_case{"ForeignWritableTraceInAnOpenFolder", "--trace", 0777, false, 0666, false,
                            "it belongs to another user, and a file put in its place could not keep its owner"},
        foreign_target_case{"OwnFileInAFolderOfRoot", "--output", 0755, false, 0644, true,
                            "no temporary file can be made in FOLDER (Permission denied), and the file is "
                            "replaced only once the new one is complete"}),
    [](const testing::TestParamInfo<foreign_target_case>& param_info) { return param_info.param.name; });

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

// `--edges -` as `--output -`: the edges on standard output, the summary on
// standard error.
TEST(StandardStreamsTest, EdgesDashIsStandardOutputAndTheSummaryMovesToStandardError) {
    const std::string cwd = std::filesystem::current_path();
    const process_result result = run_densest({"--quiet", "--edges", "-"}, k4_with_path);
    const bool file_made = std::filesystem::remove(cwd + "/-");
    ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    EXPECT_FALSE(file_made);
    EXPECT_EQ(result.out, "0\t1\n0\t2\n0\t3\n1\t2\n1\t3\n2\t3\n");
    EXPECT_NE(result.err.find("densest set  4 vertices, 6 edges\n"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("edges  "), std::string::npos) << result.err;
}

// `--trace -` as `--output -`: the trace goes to standard output, line by
// line as the run goes, and the summary to standard error.
TEST(StandardStreamsTest, TraceDashIsStandardOutputAndTheSummaryMovesToStandardError) {
    const std::string cwd = std::filesystem::current_path();
    const process_result result = run_densest({"--quiet", "--trace", "-"}, k4_with_path);
    const bool file_made = std::filesystem::remove(cwd + "/-");
    ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    EXPECT_FALSE(file_made);
    EXPECT_EQ(result.out.rfind("iteration,seconds,lower,upper,gap\n0,", 0), 0u) << result.out;
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 3) << result.out;
    EXPECT_NE(result.err.find("densest set  4 vertices, 6 edges\n"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("trace "), std::string::npos) << result.err;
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

// Started with standard descriptors closed (as from cron or a daemon,
// `2>&- >&-`), the program opens no file in their place: the set and the
// trace hold exactly what they should. A closed standard error is taken as
// /dev/null; a closed standard input or output still fails to be read or
// written, as before, with its own error.
struct closed_streams_case {
    const char* name;
    std::vector<int> closed;
    std::vector<std::string> mode;  // extra arguments: none for the exact mode
    bool input_on_stdin;
    int exit_status;
    std::string err;  // how standard error ends, when it is open
};

std::ostream& operator<<(std::ostream& out, const closed_streams_case& c) { return out << c.name; }

class ClosedStreamsTest : public testing::TestWithParam<closed_streams_case> {};

TEST_P(ClosedStreamsTest, NoFileTakesTheirPlace) {
    const closed_streams_case& c = GetParam();
    scratch_folder folder;
    const std::string input = folder.path("g.txt");
    const std::string set = folder.path("set.txt");
    const std::string trace = folder.path("trace.csv");
    write_file(input, k4_with_path);
    std::vector<std::string> arguments = c.mode;
    arguments.insert(arguments.end(), {"--output", set, "--trace", trace});
    if (c.input_on_stdin) arguments.push_back("-");
    else arguments.push_back(input);
    process_options options;
    options.closed_descriptors = c.closed;
    if (c.input_on_stdin) options.input_path = input;
    const process_result result = run_with(arguments, options);
    ASSERT_TRUE(result.exited) << test_support::describe(result);
    EXPECT_EQ(result.exit_status, c.exit_status);
    ASSERT_GE(result.err.size(), c.err.size()) << result.err;
    EXPECT_EQ(result.err.substr(result.err.size() - c.err.size()), c.err);
    if (c.exit_status == 1 && c.err.find("standard input") != std::string::npos) {
        EXPECT_EQ(files_in(folder.path("")), std::set<std::string>{"g.txt"});
        return;
    }
    EXPECT_EQ(read_file(set), "0\n1\n2\n3\n");
    const std::string trace_text = read_file(trace);
    EXPECT_EQ(trace_text.rfind("iteration,seconds,lower,upper,gap\n0,", 0), 0u) << trace_text;
    const auto lines = densest_test::read_trace(trace);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().lower, 1.5);
    EXPECT_EQ(files_in(folder.path("")), (std::set<std::string>{"g.txt", "set.txt", "trace.csv"}));
}

const std::vector<std::string> gap_mode = {"--gap", "1e-4"};
const std::string summary_unwritten = "densest: cannot write the summary to standard output: Bad file descriptor\n";

INSTANTIATE_TEST_SUITE_P(
    DataSafety, ClosedStreamsTest,
    testing::Values(closed_streams_case{"ErrorClosed", {2}, {}, false, 0, ""},
                    closed_streams_case{"ErrorClosedGap", {2}, gap_mode, false, 0, ""},
                    closed_streams_case{"ErrorAndOutputClosed", {1, 2}, {}, false, 1, ""},
                    closed_streams_case{"ErrorAndOutputClosedGap", {1, 2}, gap_mode, false, 1, ""},
                    closed_streams_case{"OutputClosed", {1}, {}, false, 1, summary_unwritten},
                    closed_streams_case{"OutputClosedGap", {1}, gap_mode, false, 1, summary_unwritten},
                    closed_streams_case{"AllClosed", {0, 1, 2}, gap_mode, false, 1, ""},
                    closed_streams_case{"InputClosedWithAFile", {0}, {"--quiet"}, false, 0, ""},
                    closed_streams_case{"InputClosedAndRead",
                                        {0},
                                        {"--quiet"},
                                        true,
                                        1,
                                        "densest: standard input: cannot read: Bad file descriptor\n"}),
    [](const testing::TestParamInfo<closed_streams_case>& param_info) { return param_info.param.name; });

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
