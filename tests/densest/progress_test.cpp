// Progress on standard error: how many lines the printer leaves when it is
// no terminal, and that the run's final state is always among them (the
// points' own times are the clock, so the cases need no waiting); and the
// program under a pseudo-terminal: the lines of the reading and of the
// phase before the first step, fitted to the width, cleared before the
// steps and the summary, and absent with --quiet.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "densest_support.h"
#include "progress.h"
#include "progress_ticker.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

certified_point point_at(int64_t iteration, double seconds) {
    certified_point point;
    point.iteration = iteration;
    point.seconds = seconds;
    point.lower = 1.0;
    point.upper = 2.0;
    point.gap = 0.5;
    return point;
}

struct printed_run {
    const char* name;
    int64_t limit;        // the printer's iteration limit
    int64_t last;         // the run stops after this point
    double step_seconds;  // between points
    size_t least_lines, most_lines;
};

std::ostream& operator<<(std::ostream& out, const printed_run& run) { return out << run.name; }

class PlainProgressTest : public testing::TestWithParam<printed_run> {};

TEST_P(PlainProgressTest, FewLinesEndingOnTheLastPoint) {
    const printed_run& run = GetParam();
    progress_printer printer{true, false, run.limit};
    testing::internal::CaptureStderr();
    for (int64_t i = 0; i <= run.last; ++i) printer.show(point_at(i, static_cast<double>(i) * run.step_seconds));
    printer.finish(point_at(run.last, static_cast<double>(run.last) * run.step_seconds));
    const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStderr());
    ASSERT_FALSE(lines.empty());
    EXPECT_GE(lines.size(), run.least_lines);
    EXPECT_LE(lines.size(), run.most_lines);
    EXPECT_EQ(lines.front(), progress_line(point_at(0, 0.0), run.limit, 0));
    EXPECT_EQ(lines.back(), progress_line(point_at(run.last, static_cast<double>(run.last) * run.step_seconds),
                                          run.limit, 0));
    // No point is printed twice.
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_NE(lines[i], lines[i - 1]);
}

INSTANTIATE_TEST_SUITE_P(
    Progress, PlainProgressTest,
    testing::Values(
        // 1,000 iterations in 1 s: four a second, and the last.
        printed_run{"ThousandIterationsInASecond", 1000, 1000, 0.001, 2, 6},
        // Stopped early (the gap reached, a signal): the point it stopped at.
        printed_run{"StoppedBeforeTheLimit", 1000, 537, 0.001, 2, 4},
        // Slow iterations: each its own line.
        printed_run{"SlowIterations", 5, 5, 1.0, 6, 6},
        // The exact mode's steps (peeling, each minimum cut) all shown.
        printed_run{"ExactSteps", -1, 3, 0.001, 4, 4}),
    [](const testing::TestParamInfo<printed_run>& param_info) { return std::string(param_info.param.name); });

TEST(Progress, FinishAloneShowsTheFinalState) {
    progress_printer printer{true, false, 100};
    testing::internal::CaptureStderr();
    printer.finish(point_at(0, 0.0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), progress_line(point_at(0, 0.0), 100, 0) + "\n");
}

TEST(Progress, QuietPrintsNothing) {
    progress_printer printer{false, false, 100};
    testing::internal::CaptureStderr();
    for (int64_t i = 0; i <= 100; ++i) printer.show(point_at(i, static_cast<double>(i)));
    printer.finish(point_at(100, 100.0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

struct ticker_case {
    run_phase phase;
    uint64_t bytes, total;
    double seconds;
    int width;
    std::string line;
};

TEST(Progress, TickerLines) {
    const std::vector<ticker_case> cases = {
        // A quarter of 4 MB in a second: 3 s left at that rate.
        {run_phase::reading, 1000000, 4000000, 1.0, 0, "reading 1.0 MB of 4.0 MB  25%  1.0 MB/s  3.0 s left"},
        // A pipe: no size, so no share and no time left.
        {run_phase::reading, 2500, 0, 0.5, 0, "reading 2.5 kB  5.0 kB/s"},
        // Too early for a rate.
        {run_phase::reading, 0, 1234567890, 0.0, 0, "reading 0 B of 1.2 GB  0%"},
        // Bytes read again never make it more than the whole.
        {run_phase::reading, 5000, 4000, 1.0, 0, "reading 4.0 kB of 4.0 kB  100%  4.0 kB/s  0.0 s left"},
        {run_phase::peeling, 0, 0, 2.31, 0, "peeling  2.3 s"},
        {run_phase::setting_up, 0, 0, 61.0, 0, "setting up  61.0 s"},
        // Cut to the width.
        {run_phase::reading, 1000000, 4000000, 1.0, 12, "reading 1.0 "},
    };
    for (const ticker_case& c : cases)
        EXPECT_EQ(ticker_line(c.phase, c.bytes, c.total, c.seconds, c.width), c.line) << c.line;
}

// What densest writes to a terminal `columns` wide (standard output and
// error both), with its exit status.
struct terminal_run {
    std::string text;
    int status = -1;
};

terminal_run run_on_terminal(const std::vector<std::string>& arguments, int columns) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return {};
    if (child == 0) {
        std::vector<char*> argv;
        std::string program = DSG_DENSEST_PATH;
        argv.push_back(&program[0]);
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies) argv.push_back(&argument[0]);
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    terminal_run run;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got > 0) run.text.append(buffer, static_cast<size_t>(got));
        else if (got < 0 && errno == EINTR) continue;
        else break;  // EIO once the child has closed the terminal
    }
    ::close(master);
    int wait_status = 0;
    ::waitpid(child, &wait_status, 0);
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return run;
}

std::string write_k4_with_path(const densest_test::scratch_folder& folder) {
    const std::string file = folder.path("graph.txt");
    std::ofstream(file) << "6 8\n0 1\n0 2\n0 3\n1 2\n1 3\n2 3\n3 4\n4 5\n";
    return file;
}

struct terminal_case {
    const char* name;
    std::vector<std::string> arguments;
    std::string phase_line;  // the start of the ticker's line before the first step
    std::string first_step;  // the start of the printer's first line
};

std::ostream& operator<<(std::ostream& out, const terminal_case& c) { return out << c.name; }

class TerminalProgressTest : public testing::TestWithParam<terminal_case> {};

TEST_P(TerminalProgressTest, ReadingAndPhaseThenClearedBeforeTheSteps) {
    const terminal_case& c = GetParam();
    densest_test::scratch_folder folder;
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(write_k4_with_path(folder));
    const int columns = 30;
    const terminal_run run = run_on_terminal(arguments, columns);
    ASSERT_EQ(run.status, 0) << run.text;
    // The file's size is known: the reading line says how much of it.
    const size_t reading = run.text.find("\rreading 0 B of 36 B  0%");
    EXPECT_NE(reading, std::string::npos) << run.text;
    // The phase's line after it, then the line cleared, then the first step.
    const size_t phase = run.text.find("\r" + c.phase_line);
    const size_t first_step = run.text.find("\033[K\r\033[K\r" + c.first_step);
    ASSERT_NE(phase, std::string::npos) << run.text;
    ASSERT_NE(first_step, std::string::npos) << run.text;
    EXPECT_LT(reading, phase);
    EXPECT_LT(phase, first_step);
    // The last redraw is followed by the line's end: the summary starts on
    // a clean line.
    const size_t last_clear = run.text.rfind("\033[K");
    ASSERT_NE(last_clear, std::string::npos);
    EXPECT_EQ(run.text.compare(last_clear + 3, 2, "\r\n"), 0) << run.text.substr(last_clear);
    // No drawn line is wider than the terminal (less its last column).
    const size_t summary = run.text.find('\n', last_clear);
    std::istringstream drawn(run.text.substr(0, summary));
    for (std::string line; std::getline(drawn, line, '\r');) {
        const size_t end = line.find("\033[K");
        EXPECT_LE(end == std::string::npos ? line.size() : end, static_cast<size_t>(columns - 1)) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Progress, TerminalProgressTest,
    testing::Values(terminal_case{"Exact", {}, "peeling  ", "peeling  "},
                    terminal_case{"Gap", {"--gap", "0", "--solver", "fista", "--iterations", "5"}, "setting up  ",
                                  "iteration 0/5 "}),
    [](const testing::TestParamInfo<terminal_case>& param_info) { return std::string(param_info.param.name); });

TEST(Progress, QuietTerminalShowsNoProgressLine) {
    densest_test::scratch_folder folder;
    const terminal_run run = run_on_terminal({"--quiet", write_k4_with_path(folder)}, 80);
    ASSERT_EQ(run.status, 0) << run.text;
    EXPECT_EQ(run.text.find("\rreading"), std::string::npos) << run.text;
    EXPECT_EQ(run.text.find('\033'), std::string::npos) << run.text;
}

}  // namespace
