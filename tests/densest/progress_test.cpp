// Progress on standard error: how many lines the printer leaves when it is
// no terminal, and that the run's final state is always among them (the
// points' own times are the clock, so the cases need no waiting); and the
// program and the progress line under a pseudo-terminal: the lines of the
// reading and of every phase, fitted to the width, redrawn while a phase
// lasts, cleared before every other line and at the end, and absent with
// --quiet.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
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
    progress_printer printer{true, nullptr, run.limit};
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
    progress_printer printer{true, nullptr, 100};
    testing::internal::CaptureStderr();
    printer.finish(point_at(0, 0.0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), progress_line(point_at(0, 0.0), 100, 0) + "\n");
}

TEST(Progress, QuietPrintsNothing) {
    progress_printer printer{false, nullptr, 100};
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
    int64_t round = 0;  // the cut's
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
        {run_phase::core, 0, 0, 0.25, 0, "core  0.2 s"},
        {run_phase::cut, 0, 0, 12.34, 0, "cut 2  12.3 s", 2},
        {run_phase::cut, 0, 0, 1.0, 6, "cut 12", 12},
        // Cut to the width.
        {run_phase::reading, 1000000, 4000000, 1.0, 12, "reading 1.0 "},
    };
    for (const ticker_case& c : cases)
        EXPECT_EQ(ticker_line(c.phase, c.bytes, c.total, c.seconds, c.width, c.round), c.line) << c.line;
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

// What a terminal shows once `text` has been written to it: the lines
// ended so far and the line still open (when not empty), with "\r" going
// back to the line's start and "\033[K" clearing the rest of it. A line
// printed over half a progress line keeps that half's tail.
std::vector<std::string> screen_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    size_t column = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.push_back(line);
            line.clear();
            column = 0;
        } else if (text.compare(i, 3, "\033[K") == 0) {
            line.resize(column);
            i += 2;
        } else {
            if (column < line.size())
                line[column] = c;
            else
                line.push_back(c);
            ++column;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool starts_with(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

struct terminal_case {
    const char* name;
    std::vector<std::string> arguments;
    // The starts of the progress line's phases, in the order drawn.
    std::vector<std::string> phases;
    // The starts of the lines left on the screen before the summary.
    std::vector<std::string> left;
};

std::ostream& operator<<(std::ostream& out, const terminal_case& c) { return out << c.name; }

class TerminalProgressTest : public testing::TestWithParam<terminal_case> {};

TEST_P(TerminalProgressTest, PhasesDrawnAndClearedBeforeEveryLine) {
    const terminal_case& c = GetParam();
    densest_test::scratch_folder folder;
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(write_k4_with_path(folder));
    const int columns = 30;
    const terminal_run run = run_on_terminal(arguments, columns);
    ASSERT_EQ(run.status, 0) << run.text;
    // Each phase drawn, in order; the file's size is known, so the reading
    // says how much of it.
    size_t from = 0;
    for (const std::string& phase : c.phases) {
        const size_t at = run.text.find("\r" + phase, from);
        ASSERT_NE(at, std::string::npos) << phase << " after " << from << " in " << run.text;
        from = at + 1;
    }
    // The steps' lines and then the summary, each on a clean line: no part
    // of a progress line is left beside them.
    const std::vector<std::string> screen = screen_lines(run.text);
    ASSERT_GT(screen.size(), c.left.size()) << run.text;
    for (size_t i = 0; i < c.left.size(); ++i)
        EXPECT_TRUE(starts_with(screen[i], c.left[i])) << i << ": " << screen[i] << " in " << run.text;
    EXPECT_TRUE(starts_with(screen[c.left.size()], "input        ")) << screen[c.left.size()];
    // No progress line is wider than the terminal (less its last column);
    // a note is printed whole.
    const size_t summary = run.text.find("input        ");
    std::istringstream drawn(run.text.substr(0, summary));
    for (std::string line; std::getline(drawn, line, '\r');) {
        if (starts_with(line, "\033[K")) line.erase(0, 3);
        if (starts_with(line, "densest: note: ")) continue;
        const size_t end = std::min(line.find("\033[K"), line.find('\n'));
        EXPECT_LE(end == std::string::npos ? line.size() : end, static_cast<size_t>(columns - 1)) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Progress, TerminalProgressTest,
    testing::Values(terminal_case{"Exact",
                                  {},
                                  {"reading 0 B of 36 B  0%", "peeling  ", "core  ", "cut 1  "},
                                  {"peeling  0.0", "minimum cut 1  0.0"}},
                    terminal_case{"Gap",
                                  {"--gap", "0", "--solver", "fista", "--iterations", "5"},
                                  {"reading 0 B of 36 B  0%", "setting up  ", "iteration 0/5 "},
                                  {"iteration 5/5  0.0"}},
                    // The note of the fallback, then the solver's set-up.
                    terminal_case{"Fallback",
                                  {"--memory-budget", "1K", "--iterations", "5"},
                                  {"reading 0 B of 36 B  0%", "peeling  ", "setting up  ", "iteration 0/5 "},
                                  {"densest: note: the cut of the 2-core", "iteration "}}),
    [](const testing::TestParamInfo<terminal_case>& param_info) { return std::string(param_info.param.name); });

// The ticker on a terminal, driven by a child that waits for a byte from
// the test before each change: the test sees the redraws that come while
// a phase lasts, however slow the machine, and waits for nothing else.
class driven_ticker {
public:
    // `script` runs in the child on a terminal `columns` wide, calling
    // `next()` to wait for the test.
    driven_ticker(int columns, const std::function<void(const std::function<void()>&)>& script) {
        int go[2];
        if (::pipe(go) != 0) return;
        winsize size{};
        size.ws_row = 24;
        size.ws_col = static_cast<unsigned short>(columns);
        child_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (child_ == 0) {
            ::close(go[1]);
            script([fd = go[0]] {
                char byte = 0;
                while (::read(fd, &byte, 1) < 0 && errno == EINTR) {
                }
            });
            std::fflush(stderr);
            ::_exit(0);
        }
        ::close(go[0]);
        go_ = go[1];
    }
    ~driven_ticker() {
        if (go_ >= 0) ::close(go_);
        if (master_ >= 0) ::close(master_);
        if (child_ > 0) ::waitpid(child_, nullptr, 0);
    }
    bool started() const { return child_ > 0 && go_ >= 0; }
    // Reads until `done(text so far)`, or the end of the output (false);
    // a minute without output is taken as a hang.
    bool read_until(const std::function<bool(const std::string&)>& done) {
        while (!done(text_)) {
            pollfd ready{master_, POLLIN, 0};
            if (::poll(&ready, 1, 60000) <= 0) return false;
            char buffer[4096];
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got <= 0) return false;
            text_.append(buffer, static_cast<size_t>(got));
        }
        return true;
    }
    void next() {
        const char byte = 1;
        EXPECT_EQ(::write(go_, &byte, 1), 1);
    }
    const std::string& text() const { return text_; }

private:
    pid_t child_ = -1;
    int master_ = -1;
    int go_ = -1;
    std::string text_;
};

size_t count_of(const std::string& text, const std::string& part, size_t from = 0) {
    size_t count = 0;
    for (size_t at = text.find(part, from); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(Progress, TickerRedrawsACutUntilItEndsAndPrintsStepsOnCleanLines) {
    const std::string step = "minimum cut 3  0.500 s  lower";  // as the printer cuts it to the width
    driven_ticker driven(30, [&](const std::function<void()>& next) {
        progress_ticker ticker(true, std::chrono::milliseconds(1));
        ticker.enter(run_phase::core);
        ticker.enter(run_phase::cut, 3);
        next();
        ticker.print(step);
        next();
        ticker.stop();
        std::fputs("summary\n", stderr);
    });
    ASSERT_TRUE(driven.started());
    // The cut's line drawn at once and then again, while the child waits.
    ASSERT_TRUE(driven.read_until([](const std::string& text) { return count_of(text, "\rcut 3  0.") >= 3; }))
        << driven.text();
    EXPECT_NE(driven.text().find("\rcore  0."), std::string::npos) << driven.text();
    driven.next();
    // The step's line on a line of its own, and the cut's line below it again.
    ASSERT_TRUE(driven.read_until([&](const std::string& text) {
        const size_t printed = text.find(step);
        return printed != std::string::npos && count_of(text, "\rcut 3  0.", printed) >= 1;
    })) << driven.text();
    driven.next();
    ASSERT_TRUE(driven.read_until([](const std::string& text) { return text.find("summary\r\n") != std::string::npos; }))
        << driven.text();
    const std::string& text = driven.text();
    // The step's line right after the line was cleared.
    EXPECT_NE(text.find("\033[K\r\033[K" + step + "\r\n"), std::string::npos) << text;
    // Stopped: the line cleared before the next text.
    EXPECT_NE(text.find("\033[K\r\033[Ksummary\r\n"), std::string::npos) << text;
    const std::vector<std::string> screen = screen_lines(text);
    EXPECT_EQ(screen, (std::vector<std::string>{step, "summary"})) << text;
}

TEST(Progress, QuietTerminalShowsNoProgressLine) {
    densest_test::scratch_folder folder;
    const terminal_run run = run_on_terminal({"--quiet", write_k4_with_path(folder)}, 80);
    ASSERT_EQ(run.status, 0) << run.text;
    EXPECT_EQ(run.text.find("\rreading"), std::string::npos) << run.text;
    EXPECT_EQ(run.text.find('\033'), std::string::npos) << run.text;
}

}  // namespace
